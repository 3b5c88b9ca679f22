// Runs one command and reports its wall time, CPU time and peak memory, for bench/compare and
// bench/cores.
// Usage: bench_measure_run LOG_FILE COMMAND [ARGS...]
// The command's standard output and error go to LOG_FILE; the report, on standard output, is
//   wall=<seconds> cpu=<user and system seconds of the command>
//   maxrss_kb=<peak resident set size of the command, in KiB> status=<exit status>
// on one line, and the measure's own exit status is the command's (1 when it could not be run).
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LOG_FILE COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        const int log = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0) _exit(127);
        close(log);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) {
        std::perror("wait4");
        return 1;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    const double cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    std::printf("wall=%.4f cpu=%.4f maxrss_kb=%ld status=%d\n", wall, cpu, usage.ru_maxrss, code);
    return code;
}
