# The entry point: banner, subcommand requirement, help.
tovan_command_test(no-arguments STATUS 106
  EXPECT "Tovan " "A subcommand is required")
tovan_command_test(help STATUS 0
  EXPECT "Tovan ML Toolkit CLI" "gen-metadata-settings" "gridsearch" "verify"
  ARGS -h)
tovan_command_test(learn-without-settings STATUS 106
  EXPECT "settings-file is required"
  ARGS learn)
tovan_command_test(gen-metadata-settings-missing-file STATUS 105
  EXPECT "Path does not exist: missing.csv"
  ARGS gen-metadata-settings missing.csv)
