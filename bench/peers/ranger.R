# ranger's side of bench/compare. Usage:
#   Rscript ranger.R learn   DATA_FOLDER THREADS SETTING MODEL_FILE TREES
#   Rscript ranger.R predict DATA_FOLDER THREADS SETTING MODEL_FILE PREDICTIONS_FILE
# SETTING is "default" (ranger's own tree settings) or "matched" (Tovan's: maximum depth 64,
# nodes of fewer than 2 rows are not split). Prints key=value lines; times exclude R's start-up
# and the loading of the package.
suppressMessages(library(ranger))
args <- commandArgs(trailingOnly = TRUE)
mode <- args[1]; folder <- args[2]; threads <- as.integer(args[3]); setting <- args[4]; model_file <- args[5]
read_data <- function(name) {
  data <- read.csv(file.path(folder, name), colClasses = "numeric")
  data$class <- factor(data$class)
  data
}
elapsed <- function() proc.time()[["elapsed"]]
if (mode == "learn") {
  trees <- as.integer(args[6])
  start <- elapsed()
  train <- read_data("train.csv")
  test <- read_data("test.csv")
  fit_start <- elapsed()
  if (setting == "matched") {
    model <- ranger(class ~ ., data = train, num.trees = trees, num.threads = threads, max.depth = 64,
                    min.node.size = 1, probability = TRUE, verbose = FALSE)
  } else {
    model <- ranger(class ~ ., data = train, num.trees = trees, num.threads = threads, probability = TRUE,
                    verbose = FALSE)
  }
  fit_end <- elapsed()
  probabilities <- predict(model, data = test, num.threads = threads)$predictions
  predicted <- colnames(probabilities)[max.col(probabilities, ties.method = "first")]
  accuracy <- mean(predicted == as.character(test$class))
  saveRDS(model, model_file, compress = FALSE)
  end <- elapsed()
  cat(sprintf("train=%.4f\nlearn=%.4f\naccuracy=%.6f\n", fit_end - fit_start, end - start, accuracy))
} else {
  predictions_file <- args[6]
  start <- elapsed()
  model <- readRDS(model_file)
  test <- read_data("test.csv")
  probabilities <- predict(model, data = test, num.threads = threads)$predictions
  text <- matrix(sprintf("%f", probabilities), nrow = nrow(probabilities))
  writeLines(c(paste(colnames(probabilities), collapse = ","), apply(text, 1, paste, collapse = ",")), predictions_file)
  end <- elapsed()
  cat(sprintf("predict=%.4f\n", end - start))
}
