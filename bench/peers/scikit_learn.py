"""scikit-learn's side of bench/compare. Usage:
    python3 scikit_learn.py learn   DATA_FOLDER THREADS SETTING MODEL_FILE TREES
    python3 scikit_learn.py predict DATA_FOLDER THREADS SETTING MODEL_FILE PREDICTIONS_FILE
SETTING is "default" (RandomForestClassifier's own tree settings) or "matched" (Tovan's: maximum
depth 64, nodes of fewer than 2 rows are not split). Prints key=value lines; times exclude Python's
start-up and the import of the libraries."""
import pickle
import sys
import time

import numpy as np
from sklearn.ensemble import RandomForestClassifier


def read_data(folder, name):
    data = np.loadtxt(f"{folder}/{name}", delimiter=",", skiprows=1, dtype=np.float32)
    return data[:, :-1], data[:, -1].astype(np.int64)


def main():
    mode, folder, threads, setting, model_file = sys.argv[1:6]
    threads = int(threads)
    if mode == "learn":
        trees = int(sys.argv[6])
        start = time.perf_counter()
        x_train, y_train = read_data(folder, "train.csv")
        x_test, y_test = read_data(folder, "test.csv")
        extra = {"max_depth": 64, "min_samples_split": 2} if setting == "matched" else {}
        model = RandomForestClassifier(n_estimators=trees, n_jobs=threads, **extra)
        fit_start = time.perf_counter()
        model.fit(x_train, y_train)
        fit_end = time.perf_counter()
        accuracy = float(np.mean(model.predict(x_test) == y_test))
        with open(model_file, "wb") as out:
            pickle.dump(model, out, protocol=pickle.HIGHEST_PROTOCOL)
        end = time.perf_counter()
        print(f"train={fit_end - fit_start:.4f}\nlearn={end - start:.4f}\naccuracy={accuracy:.6f}")
    else:
        predictions_file = sys.argv[6]
        start = time.perf_counter()
        with open(model_file, "rb") as source:
            model = pickle.load(source)
        model.n_jobs = threads
        x_test, _ = read_data(folder, "test.csv")
        probabilities = model.predict_proba(x_test)
        header = ",".join(str(c) for c in model.classes_)
        np.savetxt(predictions_file, probabilities, fmt="%f", delimiter=",", header=header, comments="")
        end = time.perf_counter()
        print(f"predict={end - start:.4f}")


if __name__ == "__main__":
    main()
