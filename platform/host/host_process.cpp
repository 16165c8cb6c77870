// Starting host programs: the lookup along the absolute entries of PATH, running a program
// and waiting for it with the interrupt keys ignored, and a program fed through a pipe.
// While a child runs, SIGTERM and SIGHUP are passed on to it: the program gives it up to two
// seconds to end, and then ends itself as the signal asks (through the handler that was in
// place before, which gives the terminal back).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/host/host_internal.h"

namespace velk {
namespace {

constexpr int passed_on[] = {SIGTERM, SIGHUP};
constexpr long child_grace_ms = 2000;
constexpr long child_poll_ms = 10;

// The child that runs now, and the handlers of the passed-on signals from before it started;
// static because the handler has no other way to reach them.
volatile sig_atomic_t running_child = 0;
struct sigaction before_child[NSIG];
bool passing_on[NSIG];

void pass_on(int sig) {
    const pid_t child = running_child;
    if (child > 0) {
        kill(child, sig);
        const timespec pause{0, child_poll_ms * 1000000};
        for (long waited = 0; waited < child_grace_ms; waited += child_poll_ms) {
            if (waitpid(child, nullptr, WNOHANG) != 0) break;  // ended, or not to be waited for
            nanosleep(&pause, nullptr);
        }
    }
    // The signal's own action follows through the handler from before, once this one returns.
    sigaction(sig, &before_child[sig], nullptr);
    raise(sig);
}

void block_passed_on(int how) {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : passed_on) sigaddset(&set, sig);
    sigprocmask(how, &set, nullptr);
}

// From here the passed-on signals reach `pid`; called with them blocked, which it ends.
void watch_child(pid_t pid) {
    running_child = pid;
    struct sigaction action {};
    action.sa_handler = pass_on;
    sigemptyset(&action.sa_mask);
    for (int sig : passed_on) {
        sigaction(sig, nullptr, &before_child[sig]);
        // A signal the program ignores (nohup) stays ignored.
        passing_on[sig] = before_child[sig].sa_handler != SIG_IGN;
        if (passing_on[sig]) sigaction(sig, &action, nullptr);
    }
    block_passed_on(SIG_UNBLOCK);
}

void stop_watching() {
    block_passed_on(SIG_BLOCK);
    for (int sig : passed_on)
        if (passing_on[sig]) sigaction(sig, &before_child[sig], nullptr);
    running_child = 0;
    block_passed_on(SIG_UNBLOCK);
}

// The child's signals as a freshly started program expects them.
void reset_child_signals() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP, SIGTERM, SIGHUP, SIGWINCH, SIGCONT})
        sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

std::vector<char*> argv_of(const std::vector<std::string>& args) {
    std::vector<char*> out;
    for (const std::string& a : args) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

}  // namespace

int wait_for_child(pid_t pid) {
    // Waited for without being reaped first, so that the pass-on never meets a number that
    // another process has taken over.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    if (running_child == pid) stop_watching();
    int status = -1;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

std::string find_on_path(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr || name.empty() || name.find('/') != std::string_view::npos) return {};
    std::string_view rest(path);
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        // Only absolute entries: an empty or relative one would search the listed directory.
        if (!entry.empty() && entry[0] == '/') {
            std::string candidate = std::string(entry) + "/" + std::string(name);
            struct stat st {};
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                access(candidate.c_str(), X_OK) == 0 && (st.st_mode & 0111) != 0)
                return candidate;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

int run_and_wait(const std::string& program, const std::vector<std::string>& argv, int keep_fd,
                 bool use_terminal) {
    std::vector<char*> args = argv_of(argv);
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    block_passed_on(SIG_BLOCK);
    const pid_t pid = fork();
    if (pid == 0) {
        reset_child_signals();
        if (keep_fd >= 0) fcntl(keep_fd, F_SETFD, 0);
        if (use_terminal) {
            const int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
            if (tty >= 0) {
                for (int fd = 0; fd <= 2; ++fd) dup2(tty, fd);
                if (tty > 2) ::close(tty);
            }
        }
        execv(program.c_str(), args.data());
        _exit(127);
    }
    int status = -1;
    if (pid > 0) {
        watch_child(pid);
        status = wait_for_child(pid);
    } else {
        block_passed_on(SIG_UNBLOCK);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return status;
}

int start_with_pipe(const std::string& program, pid_t& pid) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    std::vector<std::string> argv{program.substr(program.rfind('/') + 1)};
    std::vector<char*> args = argv_of(argv);
    block_passed_on(SIG_BLOCK);
    pid = fork();
    if (pid == 0) {
        reset_child_signals();
        dup2(fds[0], 0);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execv(program.c_str(), args.data());
        _exit(127);
    }
    ::close(fds[0]);
    if (pid < 0) {
        block_passed_on(SIG_UNBLOCK);
        ::close(fds[1]);
        return -1;
    }
    watch_child(pid);
    return fds[1];
}

}  // namespace velk
