// SPDX-FileCopyrightText: 2024 Z310 configuration developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The whole program as a user meets it: z310-config and z310ctl run as separate processes
// under an X server, with a minimal Qt Widgets program started the same way as the anchor.
// Prints start-up, first synchronisation, memory, idle CPU and wakeups, and the CPU the
// keyboard's sequences cost; the window once more at a device pixel ratio of 2
// (QT_SCALE_FACTOR=2), where it holds its pictures at 2x. Exits non-zero only when something
// cannot be run at all.
//
//   bench_app [--idle SECONDS] [--display :N] [--program-folder DIR]
//
// --idle (or Z310_BENCH_IDLE) sets each idle period (default 60 s); --display uses a running
// X server instead of an Xvfb of its own; --program-folder names the build's program folder
// (default: ../bin beside this executable).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kStarts = 3;          // starts of each windowed program; medians are shown
constexpr double kQuietMs = 500;    // a trace gap this long ends the first burst
constexpr double kSettleMs = 1000;  // after start-up, before memory and idle are taken
constexpr double kStartTimeoutMs = 30000;
constexpr int kPollMs = 50;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void SleepMs(double ms) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

long long StatusField(const std::string& status, const char* key) {
    const size_t at = status.find(std::string("\n") + key + ':');
    return at == std::string::npos ? 0 : std::atoll(status.c_str() + at + std::strlen(key) + 2);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A child process; its pidfd tells when it ends, so waits block instead of polling.
struct Child {
    std::string name;
    pid_t pid = -1;
    int fd = -1;
    double startMs = 0;
    double endMs = -1;
    int status = 0;
    rusage usage{};

    bool Running() const { return pid > 0 && endMs < 0; }

    bool Wait(double timeoutMs) {
        if (!Running()) return pid > 0;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs < 0 ? -1 : static_cast<int>(timeoutMs)) <= 0) return false;
        endMs = NowMs();
        wait4(pid, &status, 0, &usage);
        close(fd);
        return true;
    }

    void Stop() {
        if (!Running()) return;
        kill(pid, SIGTERM);
        if (Wait(2000)) return;
        kill(pid, SIGKILL);
        Wait(-1);
    }

    std::string Outcome() const {
        return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                   : "exit " + std::to_string(WEXITSTATUS(status));
    }

    double CpuMs() const {
        auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
        return ms(usage.ru_utime) + ms(usage.ru_stime);
    }
};

Child Spawn(const std::vector<std::string>& args, const fs::path& log) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child child;
    child.name = fs::path(args[0]).filename();
    child.startMs = NowMs();
    const int error = posix_spawnp(&child.pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (error) throw Failure("cannot start " + args[0] + ": " + std::strerror(error));
    child.fd = static_cast<int>(syscall(SYS_pidfd_open, child.pid, 0));
    if (child.fd < 0) throw Failure(std::string("pidfd_open: ") + std::strerror(errno));
    return child;
}

// CPU ticks and context switches of a running process, read from /proc.
struct Sample {
    double atMs = 0;
    long long ticks = 0;
    long long mainSwitches = 0;
    std::map<std::string, long long> taskSwitches;
};

// Switches of the threads that still run at b since a (or since they started); a thread that
// ended in between is left out rather than counted backwards.
long long SwitchesBetween(const Sample& a, const Sample& b) {
    long long sum = 0;
    for (const auto& [task, n] : b.taskSwitches) {
        const auto before = a.taskSwitches.find(task);
        sum += n - (before == a.taskSwitches.end() ? 0 : before->second);
    }
    return sum;
}

Sample TakeSample(pid_t pid) {
    const fs::path proc = "/proc/" + std::to_string(pid);
    Sample s;
    s.atMs = NowMs();
    const std::string stat = ReadFile(proc / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) throw Failure("process " + std::to_string(pid) + " is gone");
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) s.ticks += std::stoll(field);  // utime, stime
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(proc / "task", ec)) {
        const std::string status = ReadFile(task.path() / "status");
        const long long n = StatusField(status, "voluntary_ctxt_switches") +
                            StatusField(status, "nonvoluntary_ctxt_switches");
        s.taskSwitches[task.path().filename().string()] = n;
        if (task.path().filename() == std::to_string(pid)) s.mainSwitches = n;
    }
    return s;
}

// CPU time of the whole process in nanoseconds, threads that have ended included.
long long CpuNs(pid_t pid) {
    clockid_t clock{};
    timespec ts{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &ts) != 0) return 0;
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Trace time of the first report, once there is one.
std::optional<double> FirstReport(const fs::path& trace) {
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        double at = 0;
        char kind[8] = {};
        if (std::sscanf(line.c_str(), "%lf %7s", &at, kind) == 2 &&
            (!std::strcmp(kind, "H>D") || !std::strcmp(kind, "D>H")))
            return at;
    }
    return std::nullopt;
}

double ResidentMiB(pid_t pid) {
    return StatusField(ReadFile("/proc/" + std::to_string(pid) + "/status"), "VmRSS") / 1024.0;
}

struct Idle {
    double cpuPercent = 0;
    double mainWakeups = 0;
    double allWakeups = 0;
};

Idle MeasureIdle(pid_t pid, double seconds) {
    const Sample a = TakeSample(pid);
    SleepMs(seconds * 1000);
    const Sample b = TakeSample(pid);
    const double wallS = (b.atMs - a.atMs) / 1000;
    const double cpuS = static_cast<double>(b.ticks - a.ticks) / sysconf(_SC_CLK_TCK);
    return {100 * cpuS / wallS, (b.mainSwitches - a.mainSwitches) / wallS,
            SwitchesBetween(a, b) / wallS};
}

// Sees windows being mapped; a window belongs to a process by its _NET_WM_PID.
class MapWatch {
public:
    explicit MapWatch(const std::string& display) {
        conn_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(conn_))
            throw Failure("cannot connect to X display " + display);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        pidAtom_ = Atom("_NET_WM_PID");
        traySelection_ = Atom("_NET_SYSTEM_TRAY_S0");
        xcb_flush(conn_);
    }
    ~MapWatch() { xcb_disconnect(conn_); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    int Fd() const { return xcb_get_file_descriptor(conn_); }

    // Handles what has arrived; true when a window of pid was mapped.
    bool Mapped(pid_t pid) {
        bool mapped = false;
        if (pid != pid_) window_ = XCB_WINDOW_NONE;
        pid_ = pid;
        while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                // Under a reparenting window manager only the window itself sees its map.
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(e);
                xcb_change_window_attributes(conn_, created->window, XCB_CW_EVENT_MASK, &mask);
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
                // A tray icon, docked in the tray's window, is not the program's window.
                if (WindowPid(map->window) == static_cast<uint32_t>(pid) && !InTray(map->window)) {
                    mapped = true;
                    if (window_ == XCB_WINDOW_NONE) window_ = map->window;
                }
            }
            free(e);
        }
        xcb_flush(conn_);
        return mapped;
    }

    // The first window mapped for the pid last asked about.
    xcb_window_t Window() const { return window_; }

    // With no window manager the focus follows the pointer: parked on the bare root, no
    // window of ours is active; given to a window, it is.
    void Background() {
        xcb_warp_pointer(conn_, XCB_WINDOW_NONE, root_, 0, 0, 0, 0, 0, 0);
        xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_CURRENT_TIME);
        xcb_flush(conn_);
    }
    void Foreground(xcb_window_t window) {
        xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(conn_);
    }

private:
    xcb_atom_t Atom(const char* name) {
        auto* atom = xcb_intern_atom_reply(
            conn_, xcb_intern_atom(conn_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t value = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(atom);
        return value;
    }
    bool InTray(xcb_window_t window) {
        auto* owner = xcb_get_selection_owner_reply(
            conn_, xcb_get_selection_owner(conn_, traySelection_), nullptr);
        auto* tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, window), nullptr);
        const bool in =
            owner && tree && owner->owner != XCB_WINDOW_NONE && tree->parent == owner->owner;
        free(owner);
        free(tree);
        return in;
    }
    uint32_t WindowPid(xcb_window_t window) {
        auto* reply = xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        uint32_t pid = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        free(reply);
        return pid;
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
    xcb_atom_t traySelection_ = XCB_ATOM_NONE;
    pid_t pid_ = 0;
    xcb_window_t window_ = XCB_WINDOW_NONE;
};

// Sees the trace file of one run being created (the virtual keyboard's time origin) and
// written to.
class TraceWatch {
public:
    explicit TraceWatch(const fs::path& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MODIFY) < 0)
            throw Failure(std::string("inotify: ") + std::strerror(errno));
    }
    ~TraceWatch() { close(fd_); }
    TraceWatch(const TraceWatch&) = delete;
    TraceWatch& operator=(const TraceWatch&) = delete;

    int Fd() const { return fd_; }
    void Expect(const std::string& name) {
        name_ = name;
        createdMs_ = writtenMs_ = -1;
    }
    double CreatedMs() const { return createdMs_; }
    double WrittenMs() const { return writtenMs_; }

    void Handle() {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
            const double now = NowMs();
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->len && name_ == e->name) {
                    if (e->mask & IN_CREATE) createdMs_ = now;
                    if (e->mask & IN_MODIFY) writtenMs_ = now;
                }
                p += sizeof(inotify_event) + e->len;
            }
        }
    }

private:
    int fd_ = -1;
    std::string name_;
    double createdMs_ = -1;
    double writtenMs_ = -1;
};

// The LED view's colour reads, every 50 ms while the window is active: not part of a sequence.
bool LedRead(const char* rest) {
    return std::strncmp(rest, "get-feature 13", 14) == 0;
}

// The time of the last report of the first burst, in trace milliseconds, when the trace went
// quiet after it before quietAfterMs.
std::optional<double> FirstBurstEnd(const fs::path& trace, double quietAfterMs) {
    std::ifstream in(trace);
    std::string line;
    std::optional<double> last;
    while (std::getline(in, line)) {
        double at = 0;
        char kind[8] = {};
        int rest = 0;
        if (std::sscanf(line.c_str(), "%lf %7s %n", &at, kind, &rest) != 2) continue;
        if (std::strcmp(kind, "H>D") && std::strcmp(kind, "D>H")) continue;
        if (LedRead(line.c_str() + rest)) continue;
        if (last && at - *last > kQuietMs) return last;
        last = at;
    }
    if (last && quietAfterMs - *last >= kQuietMs) return last;
    return std::nullopt;
}

struct Options {
    double idleS = 60;
    std::string display;
    fs::path programFolder;
};

// Milliseconds from exec.
struct Started {
    double mappedMs = -1;
    double syncMs = -1;
    double syncWallMs = 0;  // first report to the end of the first burst
    double syncCpuMs = 0;
};

enum class Kind { Anchor, Shown, Hidden };

struct Figures {
    Idle activeIdle;  // shown only: the window active, the keyboard picture in front
    double mappedMs = -1;
    double syncMs = -1;
    double syncWallMs = 0;
    double syncCpuMs = 0;
    double residentMiB = 0;
    double endMs = 0;
    Idle idle;
};

struct Cost {
    double wallMs = 0;
    double cpuMs = 0;
};

class Bench {
public:
    explicit Bench(Options options) : opt_(std::move(options)) {}
    ~Bench() { Cleanup(); }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    void Run();

private:
    void Prepare();
    std::string StartXvfb();
    fs::path NextTrace();
    Started WaitStarted(Child& c, bool needMap, const fs::path* trace);
    Started StartProgram(bool hide);
    Started StartAnchor();
    double EndProgram();
    void VisitPages(int ratio);
    // At a ratio of 2 the program runs with QT_SCALE_FACTOR=2 and does not idle.
    Figures Measure(Kind kind, int ratio = 1);
    Cost RunCtl(std::vector<std::string> args);
    std::string LogTail(const fs::path& log) const;
    void Cleanup();

    Options opt_;
    fs::path tmp_, program_, traces_, anchor_, tray_;
    Child xvfb_, trayHost_, app_, anchorApp_;
    std::optional<MapWatch> maps_;
    std::optional<TraceWatch> traceWatch_;
    int traceCount_ = 0;
};

void Bench::Prepare() {
    const fs::path exeFolder = fs::read_symlink("/proc/self/exe").parent_path();
    if (opt_.programFolder.empty()) opt_.programFolder = exeFolder / ".." / "bin";
    anchor_ = exeFolder / "bench_app_anchor";
    tray_ = exeFolder / "bench_app_tray";
    const fs::path from = fs::weakly_canonical(opt_.programFolder);
    for (const fs::path& p : {from / "z310-config", from / "z310ctl", anchor_, tray_})
        if (!fs::exists(p)) throw Failure(p.string() + " is missing: build it first");

    std::string pattern = (fs::temp_directory_path() / "z310-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw Failure("cannot create a temporary folder");
    tmp_ = pattern;
    program_ = tmp_ / "program";
    traces_ = tmp_ / "trace";
    const fs::path runtime = tmp_ / "runtime";
    for (const fs::path& p : {program_, traces_, runtime}) fs::create_directory(p);
    fs::permissions(runtime, fs::perms::owner_all);
    fs::copy_file(from / "z310-config", program_ / "z310-config");
    fs::copy_file(from / "z310ctl", program_ / "z310ctl");
    for (const char* name : {"skins", "Icon.ico", "IconUnplug.ico"})
        if (fs::exists(from / name)) fs::create_symlink(from / name, program_ / name);

    // Only the variables set here may steer the virtual keyboard.
    for (const char* name : {"Z310_SIM_STATE", "Z310_SIM_CONTROL", "Z310_SIM_VERSION"})
        unsetenv(name);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    traceWatch_.emplace(traces_);
}

std::string Bench::StartXvfb() {
    const fs::path log = tmp_ / "xvfb.log";
    for (int n = 90; n <= 140; ++n) {
        const std::string number = std::to_string(n);
        const fs::path socket = "/tmp/.X11-unix/X" + number;
        if (fs::exists(socket) || fs::exists("/tmp/.X" + number + "-lock")) continue;
        try {
            xvfb_ = Spawn(
                {"Xvfb", ":" + number, "-screen", "0", "2800x1800x24", "-nolisten", "tcp"}, log);
        } catch (const Failure& e) {
            throw Failure(std::string(e.what()) + " (Debian package xvfb)");
        }
        for (const double end = NowMs() + 5000; NowMs() < end;) {
            if (fs::exists(socket)) return ":" + number;
            if (xvfb_.Wait(kPollMs)) break;  // another server took the number first
        }
        xvfb_.Stop();
    }
    throw Failure("no Xvfb could be started" + LogTail(log));
}

fs::path Bench::NextTrace() {
    const fs::path trace = traces_ / ("run" + std::to_string(++traceCount_) + ".trace");
    setenv("Z310_SIM_TRACE", trace.c_str(), 1);
    traceWatch_->Expect(trace.filename());
    return trace;
}

// Waits until a window of the child is mapped (when asked) and the trace went quiet after
// its first burst (when there is a trace).
Started Bench::WaitStarted(Child& c, bool needMap, const fs::path* trace) {
    Started s;
    std::optional<double> firstReport;
    long long firstReportCpuNs = 0;
    std::vector<std::pair<double, long long>> cpuAt;  // CPU of the child as the trace grew
    for (;;) {
        const double now = NowMs();
        if (maps_->Mapped(c.pid) && s.mappedMs < 0) {
            s.mappedMs = now - c.startMs;
            // The window takes the focus as it opens; while active it reads the LEDs every
            // 50 ms, and the trace would never go quiet.
            maps_->Background();
        }
        if (trace) {
            traceWatch_->Handle();
            const double written = traceWatch_->WrittenMs();
            if (!firstReport && written >= 0 && (firstReport = FirstReport(*trace)))
                firstReportCpuNs = CpuNs(c.pid);
            if (s.syncMs < 0 && firstReport) cpuAt.emplace_back(now, CpuNs(c.pid));
            if (s.syncMs < 0 && written >= 0) {
                if (const auto end = FirstBurstEnd(*trace, now - traceWatch_->CreatedMs())) {
                    const double endMs = traceWatch_->CreatedMs() + *end;
                    s.syncMs = endMs - c.startMs;
                    s.syncWallMs = firstReport ? *end - *firstReport : 0;
                    // The CPU as the last report was written: what the window does after
                    // the synchronisation (opening, painting) is not part of it.
                    const auto at =
                        std::find_if(cpuAt.begin(), cpuAt.end(),
                                     [endMs](const auto& a) { return a.first >= endMs; });
                    const long long cpu = at != cpuAt.end() ? at->second : CpuNs(c.pid);
                    s.syncCpuMs = static_cast<double>(cpu - firstReportCpuNs) / 1e6;
                }
            }
        }
        if ((!needMap || s.mappedMs >= 0) && (!trace || s.syncMs >= 0)) return s;
        if (now - c.startMs > kStartTimeoutMs)
            throw Failure(c.name + " did not come up within 30 s" + LogTail(tmp_ / "program.log"));
        pollfd fds[] = {
            {maps_->Fd(), POLLIN, 0}, {traceWatch_->Fd(), POLLIN, 0}, {c.fd, POLLIN, 0}};
        poll(fds, 3, kPollMs);
        if (fds[2].revents && c.Wait(0))
            throw Failure(c.name + " ended during start-up (" + c.Outcome() + ")" +
                          LogTail(tmp_ / "program.log"));
    }
}

Started Bench::StartProgram(bool hide) {
    const fs::path trace = NextTrace();
    maps_->Mapped(0);  // drop what earlier runs left
    std::vector<std::string> args = {(program_ / "z310-config").string(), "Simulate"};
    if (hide) args.push_back("Hide");
    app_ = Spawn(args, tmp_ / "program.log");
    return WaitStarted(app_, !hide, &trace);
}

Started Bench::StartAnchor() {
    maps_->Mapped(0);
    anchorApp_ = Spawn({anchor_.string()}, tmp_ / "anchor.log");
    return WaitStarted(anchorApp_, true, nullptr);
}

// Ends the program the way a user's script would, forcibly when that does not do it; returns
// the time from the Destroy start to the program's end.
double Bench::EndProgram() {
    if (!app_.Running()) return 0;
    Child destroy = Spawn({(program_ / "z310-config").string(), "Destroy"}, tmp_ / "program.log");
    if (!destroy.Wait(10000)) destroy.Stop();
    if (!app_.Wait(7000)) app_.Stop();
    return app_.endMs - destroy.startMs;
}

// The centre of each page tab of the main window's skin file ("19=Page1, x,y,w,h"), in
// page order.
std::vector<std::pair<int, int>> PageTabs(const fs::path& skinFile) {
    std::vector<std::pair<int, int>> tabs;
    for (int page = 1;; ++page) {
        const std::string key = "=Page" + std::to_string(page) + ",";
        std::ifstream in(skinFile);
        std::string line;
        bool found = false;
        while (!found && std::getline(in, line)) {
            const size_t at = line.find(key);
            int x, y, w, h;
            if (at != std::string::npos &&
                std::sscanf(line.c_str() + at + key.size(), "%d,%d,%d,%d", &x, &y, &w, &h) == 4) {
                tabs.emplace_back(x + w / 2, y + h / 2);
                found = true;
            }
        }
        if (!found) return tabs;
    }
}

// Clicks every page tab, as a user looking round would, and comes back to the first; the
// skin file's logical pixels are ratio pixels of the screen.
void Bench::VisitPages(int ratio) {
    auto tabs = PageTabs(program_ / "skins" / "skin_main.ini");
    if (tabs.empty()) throw Failure("no page tabs in skins/skin_main.ini");
    tabs.push_back(tabs.front());
    const std::string window = std::to_string(maps_->Window());
    for (const auto& [x, y] : tabs) {
        Child click = Spawn({"xdotool", "mousemove", "--window", window, std::to_string(x * ratio),
                             std::to_string(y * ratio), "click", "1"},
                            tmp_ / "xdotool.log");
        if (!click.Wait(5000) || !WIFEXITED(click.status) || WEXITSTATUS(click.status) != 0)
            throw Failure("xdotool could not click a page tab (Debian package xdotool)" +
                          LogTail(tmp_ / "xdotool.log"));
        SleepMs(300);
    }
}

// Starts one kind kStarts times; the last start of the program also idles.
Figures Bench::Measure(Kind kind, int ratio) {
    const bool anchor = kind == Kind::Anchor;
    if (ratio != 1) setenv("QT_SCALE_FACTOR", std::to_string(ratio).c_str(), 1);
    struct Unscale {
        ~Unscale() { unsetenv("QT_SCALE_FACTOR"); }
    } unscale;
    Child& child = anchor ? anchorApp_ : app_;
    std::vector<double> mapped, sync, syncWall, syncCpu, resident, end;
    Figures f;
    for (int i = 0; i < kStarts; ++i) {
        const Started s = anchor ? StartAnchor() : StartProgram(kind == Kind::Hidden);
        if (kind == Kind::Shown) VisitPages(ratio);
        maps_->Background();
        SleepMs(kSettleMs);
        mapped.push_back(s.mappedMs);
        sync.push_back(s.syncMs);
        syncWall.push_back(s.syncWallMs);
        syncCpu.push_back(s.syncCpuMs);
        resident.push_back(ResidentMiB(child.pid));
        if (!anchor && ratio == 1 && i + 1 == kStarts) {
            f.idle = MeasureIdle(child.pid, opt_.idleS);
            if (kind == Kind::Shown) {
                maps_->Foreground(maps_->Window());
                f.activeIdle = MeasureIdle(child.pid, opt_.idleS);
            }
        }
        if (anchor) {
            child.Stop();
        } else {
            end.push_back(EndProgram());
        }
    }
    f.mappedMs = Median(mapped);
    f.syncMs = Median(sync);
    f.syncWallMs = Median(syncWall);
    f.syncCpuMs = Median(syncCpu);
    f.residentMiB = Median(resident);
    f.endMs = Median(end);
    return f;
}

Cost Bench::RunCtl(std::vector<std::string> args) {
    NextTrace();
    const std::string what = "z310ctl " + args.front();
    const fs::path log = tmp_ / "ctl.log";
    args.insert(args.begin(), {(program_ / "z310ctl").string(), "--simulate", "--program-folder",
                               program_.string()});
    Child c = Spawn(args, log);
    if (!c.Wait(120000)) {
        c.Stop();
        throw Failure(what + " did not finish within 120 s" + LogTail(log));
    }
    if (!WIFEXITED(c.status) || WEXITSTATUS(c.status) != 0)
        throw Failure(what + " failed (" + c.Outcome() + ")" + LogTail(log));
    return {c.endMs - c.startMs, c.CpuMs()};
}

std::string Bench::LogTail(const fs::path& log) const {
    std::string text = ReadFile(log);
    if (text.size() > 2000) text = "..." + text.substr(text.size() - 2000);
    return text.empty() ? std::string() : "; its output:\n" + text;
}

void Bench::Cleanup() {
    try {
        EndProgram();
    } catch (const Failure&) {
        app_.Stop();
    }
    anchorApp_.Stop();
    maps_.reset();
    trayHost_.Stop();
    xvfb_.Stop();
    traceWatch_.reset();
    std::error_code ec;
    if (!tmp_.empty()) fs::remove_all(tmp_, ec);
}

void Row(const char* what, double value, const char* unit, const std::string& ratio = {}) {
    std::printf("  %-46s %9.2f  %-4s %s\n", what, value, unit, ratio.c_str());
}

std::string Ratio(double value, double anchor) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f x anchor", anchor > 0 ? value / anchor : 0.0);
    return text;
}

void Bench::Run() {
    Prepare();
    const std::string display = opt_.display.empty() ? StartXvfb() : opt_.display;
    setenv("DISPLAY", display.c_str(), 1);
    maps_.emplace(display);
    // Without a tray host "Hide" would show the window after its wait for one.
    if (opt_.display.empty()) trayHost_ = Spawn({tray_.string()}, tmp_ / "tray.log");

    std::fprintf(stderr, "anchor: %d starts\n", kStarts);
    const Figures anchor = Measure(Kind::Anchor);
    std::fprintf(stderr, "z310-config Simulate: %d starts, then %.0f s idle\n", kStarts,
                 opt_.idleS);
    const Figures shown = Measure(Kind::Shown);
    std::fprintf(stderr, "z310-config Simulate Hide: %d starts, then %.0f s idle\n", kStarts,
                 opt_.idleS);
    const Figures hidden = Measure(Kind::Hidden);
    std::fprintf(stderr, "z310-config Simulate [Hide] at ratio 2: %d starts each\n", kStarts);
    const Figures shown2 = Measure(Kind::Shown, 2);
    const Figures hidden2 = Measure(Kind::Hidden, 2);
    std::fprintf(stderr, "z310ctl info, apply, flash --yes\n");
    // What every command pays to start, connect and synchronise.
    const Cost start = RunCtl({"list"});
    const Cost info = RunCtl({"info"});
    const Cost apply = RunCtl({"apply"});
    const Cost flash = RunCtl({"flash", "--yes"});

    std::printf("z310-config under X display %s: medians of %d starts; idle periods of %.0f s\n",
                display.c_str(), kStarts, opt_.idleS);
    std::printf(
        "\"shown\": the window open after a visit to every page, back on the first, in the "
        "background;\n\"shown, active\": the same window active, its keyboard picture showing "
        "the LEDs;\nthe shown first synchronisation's CPU includes the window's pictures, read on "
        "another thread meanwhile\n\n");
    std::printf("  %-46s %9s  %-4s %s\n", "figure", "value", "unit", "ratio");
    Row("anchor: exec to window mapped", anchor.mappedMs, "ms");
    Row("anchor: resident memory", anchor.residentMiB, "MiB");
    for (const auto& [name, f] : {std::pair{"shown", shown}, std::pair{"hidden", hidden}}) {
        auto row = [name](const char* what, double value, const char* unit,
                          const std::string& ratio = {}) {
            Row((std::string(name) + ": " + what).c_str(), value, unit, ratio);
        };
        if (f.mappedMs >= 0)
            row("exec to window mapped", f.mappedMs, "ms", Ratio(f.mappedMs, anchor.mappedMs));
        row("exec to first synchronisation done", f.syncMs, "ms", Ratio(f.syncMs, anchor.mappedMs));
        if (f.syncWallMs > 0) {
            char share[48];
            std::snprintf(share, sizeof share, "%.2f of wall", f.syncCpuMs / f.syncWallMs);
            row("first synchronisation: wall", f.syncWallMs, "ms");
            row("first synchronisation: CPU", f.syncCpuMs, "ms", share);
        }
        row("resident memory", f.residentMiB, "MiB", Ratio(f.residentMiB, anchor.residentMiB));
        row("idle CPU", f.idle.cpuPercent, "%");
        row("idle wakeups, main thread", f.idle.mainWakeups, "/s");
        row("idle wakeups, whole process", f.idle.allWakeups, "/s");
        if (f.mappedMs >= 0) {
            row("active: idle CPU", f.activeIdle.cpuPercent, "%");
            row("active: idle wakeups, main thread", f.activeIdle.mainWakeups, "/s");
        }
        row("Destroy to program ended", f.endMs, "ms");
    }
    // The same windows on a screen of twice the density: the shown one holds its pictures at
    // 2x; the hidden one reads none of them.
    auto perOne = [](double value, double one) {
        char text[48];
        std::snprintf(text, sizeof text, "%.2f x ratio 1", one > 0 ? value / one : 0.0);
        return std::string(text);
    };
    Row("shown at ratio 2: exec to window mapped", shown2.mappedMs, "ms",
        perOne(shown2.mappedMs, shown.mappedMs));
    Row("shown at ratio 2: exec to first synchronisation done", shown2.syncMs, "ms",
        perOne(shown2.syncMs, shown.syncMs));
    Row("shown at ratio 2: resident memory", shown2.residentMiB, "MiB",
        perOne(shown2.residentMiB, shown.residentMiB));
    Row("hidden at ratio 2: resident memory", hidden2.residentMiB, "MiB",
        perOne(hidden2.residentMiB, hidden.residentMiB));
    Row("z310ctl list (start, synchronise): wall", start.wallMs, "ms");
    Row("z310ctl list (start, synchronise): CPU", start.cpuMs, "ms");
    struct Command {
        const char* name;
        Cost cost;
        bool beyondList;  // what it does besides what list does
    };
    for (const Command& c : {Command{"z310ctl info (connect, synchronise)", info, false},
                             Command{"z310ctl apply (forced profile write)", apply, true},
                             Command{"z310ctl flash --yes", flash, true}}) {
        Row((std::string(c.name) + ": wall").c_str(), c.cost.wallMs, "ms");
        char share[48];
        std::snprintf(share, sizeof share, "%.2f of wall", c.cost.cpuMs / c.cost.wallMs);
        Row((std::string(c.name) + ": CPU").c_str(), c.cost.cpuMs, "ms", share);
        if (!c.beyondList) continue;
        const double wall = c.cost.wallMs - start.wallMs, cpu = c.cost.cpuMs - start.cpuMs;
        std::snprintf(share, sizeof share, "%.2f of wall", wall > 0 ? cpu / wall : 0.0);
        Row((std::string(c.name) + ": CPU beyond list").c_str(), cpu, "ms", share);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (const char* idle = std::getenv("Z310_BENCH_IDLE")) opt.idleS = std::atof(idle);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--idle" && value)
            opt.idleS = std::atof(argv[++i]);
        else if (a == "--display" && value)
            opt.display = argv[++i];
        else if (a == "--program-folder" && value)
            opt.programFolder = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: %s [--idle SECONDS] [--display :N] [--program-folder DIR]\n",
                         argv[0]);
            return 2;
        }
    }
    if (opt.idleS <= 0) opt.idleS = 60;
    try {
        Bench(opt).Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_app: %s\n", e.what());
        return 1;
    }
    return 0;
}
