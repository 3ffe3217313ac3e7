// A fresh temporary directory as the current directory for one test.
//
//   TempDir dir;  // creates /tmp/skelmar-test-XXXXXX and changes into it
//   ...           // files are made in the current directory
//                 // on destruction: back to the old directory, tree removed
//
// Close every record file before the TempDir goes (declare it first).
#pragma once

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace skelmar::testutil {

class TempDir {
 public:
  TempDir() {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) throw std::runtime_error("getcwd failed");
    old_ = cwd;
    std::string templ = (std::filesystem::temp_directory_path() / "skelmar-test-XXXXXX").string();
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
    if (::chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
  }
  ~TempDir() {
    if (::chdir(old_.c_str()) != 0) {
      // Nothing better to do in a destructor; the directory is still removed.
    }
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string old_;
  std::string path_;
};

}  // namespace skelmar::testutil

// The first name of the fixture, kept for the tests that use it. Inside
// namespace skelmar, write ::testing:: for GoogleTest's names.
namespace skelmar::testing {
using testutil::TempDir;
}  // namespace skelmar::testing
