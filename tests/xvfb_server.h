// An X server (Xvfb) of a test's own, on a display number drawn from the process id: servers
// that pick the lowest free number race each other when tests start them at once.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace xvfb_test {

class Server {
public:
    Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server() { Stop(); }

    // Starts one with a screen of that size ("1280x720x24"), trying a few display numbers. A
    // number in use, a server that does not come up, and one that came up but that answers() does
    // not reach (with many servers started at once, one that reported ready can still be lost to
    // another server of the same number) are passed over. False when none came up.
    bool Start(const std::string& screen, const std::function<bool(const std::string& display)>& answers) {
        Stop();
        for (int attempt = 0; attempt < 8; ++attempt) {
            const int number = 100 + (static_cast<int>(getpid()) * 7 + attempt * 131) % 800;
            const std::string digits = std::to_string(number);
            if (access(("/tmp/.X" + digits + "-lock").c_str(), F_OK) == 0) continue;
            std::string display = ":";
            display += digits;
            if (Launch(display, screen) && answers(display)) {
                display_ = display;
                return true;
            }
            Stop();
        }
        return false;
    }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        display_.clear();
    }
    // ":N" while a server runs; empty otherwise.
    const std::string& display() const { return display_; }

private:
    // The server writes its number to a pipe once it is ready, and closes it when it cannot start.
    bool Launch(const std::string& display, const std::string& screen) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            if (!freopen("/dev/null", "w", stderr)) _exit(120);
            const std::string fd = std::to_string(fds[1]);
            // -noreset: each time its last client left (a readiness check, a read-back, a click
            // sent from outside) the server would reset, and could refuse a connection meanwhile.
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(121);
        }
        close(fds[1]);
        char buf[16] = {};
        const ssize_t n = pid_ > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
        close(fds[0]);
        return n > 0;
    }

    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace xvfb_test
