// A private CUPS print server for one test: its own directory, its own
// socket, queues whose device is a file, and the libcups client pointed at
// it. Nothing of the machine's own print system is used or touched.
//
//   PrivateCups cups({{"Office"}, {"Stopped", PrivateCups::kStopped}});
//   ...print to cups:Office...
//   cups.WaitForJobs("Office", 1);
//   EXPECT_EQ(cups.Received("Office"), "...");
//
// Each queue is a raw queue whose device is the file Received() reads (the
// test backend cups_file_backend.c appends every job to it). cupsd runs as
// this process's child and is stopped when the object goes.
#pragma once

#include <cups/cups.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace skelmar::testing {

// Use one at a time: the libcups server and CUPS_SERVER are shared settings, and a second object
// would redirect the first one's client.
class PrivateCups {
 public:
  enum State { kIdle, kStopped, kRejecting };
  struct Queue {
    std::string name;
    State state = kIdle;
    bool isDefault = false;
  };

  explicit PrivateCups(const std::vector<Queue>& queues) {
    namespace fs = std::filesystem;
    std::string templ = (fs::temp_directory_path() / "skelmar-cups-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string itself, so templ holds the real path afterwards.
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log", "bin/backend",
                            "bin/daemon", "bin/filter", "out"})
      fs::create_directories(dir_ + "/" + sub);
    // Others may pass through the directory but not list it, so cupsd's helpers that run under
    // another user can still reach their files.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::copy_file(SKELMAR_CUPS_BACKEND, dir_ + "/bin/backend/skelfile");
    fs::permissions(dir_ + "/bin/backend/skelfile", fs::perms::owner_all);  // 0700: runs as root
    // ServerBin points into this directory, so cupsd looks for its cups-exec helper here and not
    // in the system's place.
    fs::create_symlink("/usr/lib/cups/daemon/cups-exec", dir_ + "/bin/daemon/cups-exec");

    // The Unix socket is the only Listen line, so no network port is opened. The policy allows
    // every operation without a login, as the tests have no account to give.
    Write("etc/cupsd.conf",
          "Listen " + socket() +
              "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
              "  </Limit>\n</Policy>\n");
    // Every path cupsd writes to is moved under dir_, which keeps it off the system's spool and
    // logs and lets one remove_all clear everything.
    Write("etc/cups-files.conf", "ServerRoot " + dir_ + "/etc\nServerBin " + dir_ +
                                     "/bin\nRequestRoot " + dir_ + "/spool\nTempDir " + dir_ +
                                     "/tmp\nCacheDir " + dir_ + "/cache\nStateDir " + dir_ +
                                     "/state\nErrorLog " + dir_ + "/log/error_log\nAccessLog " +
                                     dir_ + "/log/access_log\nPageLog " + dir_ +
                                     "/log/page_log\nPrintcap " + dir_ +
                                     "/printcap\nSystemGroup root\n");
    std::string printers;
    // A rejecting queue is written as idle but not accepting, a stopped one as accepting but not
    // printing, so each test meets one obstacle at a time.
    for (const Queue& q : queues) {
      printers += std::string(q.isDefault ? "<DefaultPrinter " : "<Printer ") + q.name + ">\n";
      printers += q.state == kStopped ? "State Stopped\n" : "State Idle\n";
      printers += q.state == kRejecting ? "Accepting No\n" : "Accepting Yes\n";
      printers += "DeviceURI skelfile:" + OutPath(q.name) + "\n";
      printers += q.isDefault ? "</DefaultPrinter>\n" : "</Printer>\n";
    }
    Write("etc/printers.conf", printers);

    const std::string conf = dir_ + "/etc/cupsd.conf", files = dir_ + "/etc/cups-files.conf";
    // With -f cupsd stays in the foreground, so pid_ is the server itself and the destructor can
    // signal and reap it.
    std::vector<std::string> args = {"/usr/sbin/cupsd", "-f", "-c", conf, "-s", files};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not change before the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("cannot start cupsd");
    // cupsd needs a moment to open its socket; 1000 tries with 10 ms between them give it about
    // ten seconds.
    for (int i = 0; i < 1000 && !Answers(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!Answers()) throw std::runtime_error("cupsd does not answer: " + Log());
    ::setenv("CUPS_SERVER", socket().c_str(), 1);
    // The variable reaches child processes that use libcups; this call changes the setting in the
    // running program, where libcups may already have picked a server.
    cupsSetServer(socket().c_str());
  }

  ~PrivateCups() {
    cupsSetServer(nullptr);
    ::unsetenv("CUPS_SERVER");
    // pid_ is -1 until the spawn, and kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      // Waiting leaves no zombie and makes sure cupsd has ended before its directory is removed.
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    // The error code form does not throw for a file that cannot be removed, which matters in a
    // destructor.
    std::filesystem::remove_all(dir_, ec);
  }
  // A copy would stop the same server and remove the same directory a second time.
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  std::string socket() const { return dir_ + "/cups.sock"; }

  // Waits until the queue has finished `count` jobs (at most ten seconds).
  bool WaitForJobs(const std::string& queue, int count) {
    for (int i = 0; i < 1000; ++i) {
      cups_job_t* jobs = nullptr;
      const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
      // Canceled, aborted and completed are the highest job states, so a job that failed counts as
      // finished too; a test must still check the bytes.
      int done = 0;
      for (int j = 0; j < n; ++j)
        if (jobs[j].state >= IPP_JSTATE_CANCELED) ++done;
      cupsFreeJobs(n, jobs);
      if (done >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Jobs the queue holds in any state.
  int Jobs(const std::string& queue) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    return n;
  }

  // The bytes the queue's device received.
  std::string Received(const std::string& queue) const {
    // A queue that has printed nothing has no file yet and reads as an empty string; several jobs
    // read as one run of bytes.
    std::ifstream in(OutPath(queue), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string Log() const {
    std::ifstream in(dir_ + "/log/error_log");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  // The queue's device URI and Received must agree on this path. The queue name becomes a file
  // name, so it cannot contain a slash.
  std::string OutPath(const std::string& queue) const { return dir_ + "/out/" + queue; }

  void Write(const std::string& rel, const std::string& text) {
    // The stream closes at the end of the statement, so cupsd finds the complete file when it
    // starts.
    std::ofstream(dir_ + "/" + rel) << text;
  }

  bool Answers() const {
    // The :: is needed because the member socket() hides the system call.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = socket();
    // The copy leaves the last byte of the zeroed address as terminator. A longer path would be
    // cut, so the temporary directory's path has to be short.
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
  }

  std::string dir_;
  pid_t pid_ = -1;
};

}  // namespace skelmar::testing
