/*
 * Starts a program in a child process, optionally through the build's launcher, and collects its
 * standard output, standard error and exit status. run_program builds the argument list, makes
 * three close-on-exec pipes and forks. The child points its standard descriptors at the pipes or
 * files, resets the environment, folder and limits, then execs. The parent feeds the input without
 * blocking and drains both outputs through poll until all three pipes are closed, then reaps the
 * child. The Need functions report whether a test's requirement can hold in this build.
 */
#include "run_program.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "launcher.hpp"
#include "posix_like.hpp"

#ifndef SUITE_BIN_DIR
#error "SUITE_BIN_DIR must name the folder of the built programs"
#endif

namespace testing_support {

std::string program_path(const std::string& name) {
    return std::string(SUITE_BIN_DIR) + "/" + name;
}

namespace {

// Runs only in the forked child, so it uses write and _exit instead of stdio and exit, which would
// flush or run the parent's copied buffers and handlers. Exit status 127 marks a failure before
// the program started.
[[noreturn]] void child_fail(const char* what) {
    std::string text = std::string("run_program: ") + what + ": " + std::strerror(errno) + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
    _exit(127);
}

// Close-on-exec keeps each pipe end out of the program unless dup2 copied it onto 0, 1 or 2. A
// stray copy of in[1] in the child would stop it from ever seeing end of input.
void make_pipe(int fds[2]) {
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
}

} // namespace

RunResult run_program(const std::string& program, const RunOptions& options) {
    // Through a launcher, the command is the launcher's, and the invocation
    // name is passed on by the launcher's own option.
    std::vector<std::string> argv_text;
    // Only this build's own programs go through the launcher; system tools such as /bin/bash are
    // started directly even in a launched build.
    const bool launched = has_launcher() && built_here(program);
    std::string command = program;
    if (launched) {
        for (const char* const* word = build::launcher; *word != nullptr; ++word)
            argv_text.emplace_back(*word);
        // With launcher words L and option O, argv becomes L, O, argv0 (or the path), the program
        // path, then the arguments. A launcher without such an option cannot honour a requested
        // argv0, so that request throws.
        if (*build::launcher_argv0_option != '\0') {
            argv_text.emplace_back(build::launcher_argv0_option);
            argv_text.push_back(options.argv0.empty() ? program : options.argv0);
        } else if (!options.argv0.empty()) {
            throw std::runtime_error("the launcher cannot set the invocation name");
        }
        argv_text.push_back(program);
        // execvp later looks this first launcher word up on the PATH.
        command = build::launcher[0];
    } else {
        argv_text.push_back(options.argv0.empty() ? program : options.argv0);
    }
    argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    // These pointers point into argv_text's strings, so argv_text must not change from here on.
    for (auto& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], out[2], err[2];
    make_pipe(in);
    make_pipe(out);
    make_pipe(err);

    // A file as standard input is opened here and shared with the child, so
    // that its offset afterwards tells how far the program left it.
    int shared_stdin = -1;
    if (!options.stdin_path.empty()) {
        shared_stdin = ::open(options.stdin_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (shared_stdin < 0)
            throw std::runtime_error("cannot open " + options.stdin_path);
    }

    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Ignored signals stay ignored across exec, so SIGPIPE is reset to default and the program
        // dies on a closed pipe as it would from a shell.
        signal(SIGPIPE, SIG_DFL);
        if (shared_stdin >= 0) {
            if (::dup2(shared_stdin, STDIN_FILENO) < 0)
                child_fail("stdin");
        } else if (options.close_stdin) {
            int devnull = ::open("/dev/null", O_RDONLY);
            if (devnull < 0 || ::dup2(devnull, STDIN_FILENO) < 0)
                child_fail("stdin");
        } else if (::dup2(in[0], STDIN_FILENO) < 0) {
            child_fail("stdin");
        }
        if (!options.stdout_path.empty()) {
            int fd =
                ::open(options.stdout_path.c_str(),
                       O_WRONLY | O_CREAT | (options.stdout_append ? O_APPEND : O_TRUNC), 0666);
            if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0)
                child_fail("stdout");
        } else if (::dup2(out[1], STDOUT_FILENO) < 0) {
            child_fail("stdout");
        }
        if (::dup2(err[1], STDERR_FILENO) < 0)
            child_fail("stderr");
        // These variables are cleared so the test process's own settings never reach the program;
        // options.env is applied after, so a test can still set them.
        for (const char* name : {"QUIET_RANGEPICK", "TALLYUP_LABEL", "TALLYUP_START_NUMBER"})
            ::unsetenv(name);
        for (const auto& [name, value] : options.env)
            ::setenv(name.c_str(), value.c_str(), 1);
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0)
            child_fail("chdir");
        // A zero bytes value leaves that resource unlimited. Soft and hard limits are both set, so
        // the program cannot raise them.
        for (auto [resource, bytes] :
             {std::pair{RLIMIT_AS, options.memory_limit}, {RLIMIT_FSIZE, options.file_limit}}) {
            rlimit limit{bytes, bytes};
            if (bytes > 0 && ::setrlimit(resource, &limit) != 0)
                child_fail("setrlimit");
        }
        // A launcher is looked up on the PATH, as CTest does; a program is
        // started by its path.
        if (launched)
            ::execvp(command.c_str(), argv.data());
        else
            ::execv(command.c_str(), argv.data());
        // Reached only when exec returned, that is, failed.
        child_fail("exec");
    }

    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);

    RunResult result;
    std::size_t written = 0;
    int in_fd = in[1];
    // The input pipe is closed at once when nothing will be written through it, so a program
    // reading the pipe sees end of input immediately. Otherwise it is made non-blocking, so a full
    // pipe never stalls the loop while output waits to be drained.
    if (options.close_stdin || !options.stdin_path.empty() || options.input.empty()) {
        ::close(in_fd);
        in_fd = -1;
    } else {
        ::fcntl(in_fd, F_SETFL, O_NONBLOCK);
    }
    int out_fd = out[0], err_fd = err[0];
    // The parent must not die when the child stops reading early.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);

    char chunk[65536];
    while (in_fd >= 0 || out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3];
        int count = 0;
        auto add = [&](int fd, short events) {
            if (fd >= 0)
                fds[count++] = pollfd{fd, events, 0};
        };
        add(in_fd, POLLOUT);
        add(out_fd, POLLIN);
        add(err_fd, POLLIN);
        // No timeout: the loop waits as long as the program runs. An interrupted poll is retried.
        if (::poll(fds, static_cast<nfds_t>(count), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0)
                continue;
            int fd = fds[i].fd;
            if (fd == in_fd) {
                // Writes may be partial; written tracks the position. EAGAIN waits for the next
                // poll, and any other error, such as EPIPE once the child has stopped reading,
                // ends the feeding.
                ssize_t n =
                    ::write(fd, options.input.data() + written, options.input.size() - written);
                if (n > 0)
                    written += static_cast<std::size_t>(n);
                if ((n < 0 && errno != EAGAIN && errno != EINTR) ||
                    written == options.input.size()) {
                    ::close(in_fd);
                    in_fd = -1;
                }
            } else {
                // A read of zero bytes is end of output, so that descriptor is closed and leaves
                // the poll set.
                ssize_t n = ::read(fd, chunk, sizeof chunk);
                if (n > 0) {
                    (fd == out_fd ? result.out : result.err)
                        .append(chunk, static_cast<std::size_t>(n));
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    ::close(fd);
                    (fd == out_fd ? out_fd : err_fd) = -1;
                }
            }
        }
    }
    ::sigaction(SIGPIPE, &previous, nullptr);

    int wstatus = 0;
    // The child is reaped only after every pipe is closed, with retries on interruption.
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (shared_stdin >= 0) {
        // The offset is taken after the child has exited, so it is where the program left the
        // shared file.
        result.stdin_offset = ::lseek(shared_stdin, 0, SEEK_CUR);
        ::close(shared_stdin);
    }
    // Status is the exit code, or 128 plus the signal number, as shells report it.
    if (WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
        result.status = 128 + WTERMSIG(wstatus);
    return result;
}

Need memory_limit() {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves a large address range at start, which such a limit would refuse.
    return {false, "AddressSanitizer cannot start under a limit on its address space"};
#else
    // The test programs run under the emulator too, and the emulator keeps
    // a limit that a program sets on its address space to itself (passed on
    // to the system, it would bind the emulator): the program under test
    // would run without any limit.
    if (build::launcher_emulates)
        return {false, "under an emulator a limit on the address space set by a test never "
                       "reaches the program"};
    return {};
#endif
}

Need memory_limit_while_setting_up() {
    return memory_limit();
}

Need own_signal_handling() {
    return {};
}

} // namespace testing_support
