// What the benchmarks share: a fresh working directory, the --records=N
// argument, a SCANDATA of realistic frequency records and a SERLIST of their
// services built through the service in one batch, and a plain SQLite
// connection to SCANDATA.DAT to measure against.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "store/records.h"

namespace skelmar::bench {

// A fresh directory under $TMPDIR (or /tmp), named prefix-XXXXXX. On leaving
// scope the run goes back to the directory it started in and the directory is
// removed with all it holds (close the files in it first).
class TempDir {
 public:
  // enter: make it the current directory.
  TempDir(const char* prefix, bool enter) {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) oldDir_ = cwd;
    std::string templ =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(templ.data()) || (enter && ::chdir(templ.c_str()) != 0)) {
      std::perror("temporary directory");
      std::exit(1);
    }
    path_ = templ;
  }
  ~TempDir() {
    if (!oldDir_.empty() && ::chdir(oldDir_.c_str()) != 0) std::perror("chdir");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_, oldDir_;
};

// Takes --records=N out of the arguments into records; returns the others.
inline std::vector<char*> TakeRecordsArg(int argc, char** argv, std::size_t& records) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--records=", 10) == 0)
      records = std::strtoul(argv[i] + 10, nullptr, 10);
    else
      rest.push_back(argv[i]);
  }
  return rest;
}

// clang-format off
inline const char* const kAgencies[] = {"Police", "Fire", "Sheriff", "EMS", "County", "City",
    "State Police", "Highway Patrol", "Public Works", "Water Dept", "School Bus", "Airport",
    "Transit", "Hospital", "Fire Ground", "Rescue", "Park Rangers", "Forestry", "Animal Control",
    "Security", "Taxi", "Tow Truck", "Utility", "Railroad", "Marine", "Coast Guard", "Ham Repeater",
    "Weather"};
inline const char* const kFunctions[] = {"Dispatch", "Tac", "Fireground", "Car-to-Car", "Repeater",
    "Input", "Mutual Aid", "Tower", "Ground", "Approach", "Maintenance", "Ops", "Command", "Data"};
inline const char* const kCities[] = {"Springfield", "Riverside", "Franklin", "Greenville",
    "Bristol", "Clinton", "Fairview", "Salem", "Madison", "Georgetown", "Arlington", "Ashland",
    "Dover", "Oxford", "Jackson", "Burlington", "Manchester", "Milton", "Newport", "Auburn",
    "Dayton", "Lexington", "Milford", "Winchester", "Akron", "Toledo", "Erie", "Albany", "Trenton",
    "Camden"};
inline const char* const kCounties[] = {"Washington", "Jefferson", "Franklin", "Lincoln", "Jackson",
    "Madison", "Montgomery", "Clay", "Monroe", "Marion", "Union", "Wayne", "Greene", "Warren",
    "Summit", "Lake", "Orange", "Polk", "Cuyahoga", "Hamilton"};
inline const char* const kStates[] = {"AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA",
    "HI", "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT",
    "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN",
    "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};
inline const char* const kServices[] = {"POL", "FIRE", "EMS", "AIR", "MAR", "HAM", "BUS", "RR",
    "UTIL", "GOVT", "MED", "SEC", "NEWS", "MIL", "WX", "CB", "FRS", "TAXI", "TOW", "IND"};
// What each of kServices stands for, in the same order.
inline const char* const kServiceNames[] = {"Police", "Fire", "Emergency Medical", "Aircraft",
    "Marine", "Amateur", "School Bus", "Railroad", "Utilities", "Government", "Medical",
    "Security", "News", "Military", "Weather", "Citizens Band", "Family Radio", "Taxi", "Towing",
    "Industrial"};
// clang-format on
static_assert(std::size(kServiceNames) == std::size(kServices));

template <std::size_t N>
const char* Pick(std::mt19937& rng, const char* const (&list)[N]) {
  return list[rng() % N];
}

// The SCANDATA record buffer: the i-th record of a benchmark file.
inline void FillScandata(std::mt19937& rng, std::size_t i) {
  SCANDATA.Clear();
  std::string name = std::string(Pick(rng, kCities)) + " " + Pick(rng, kAgencies);
  if (rng() % 2) name += std::string(" ") + Pick(rng, kFunctions);
  if (rng() % 3 == 0) name += " " + std::to_string(rng() % 12 + 1);
  SCA.NAME = name;
  SCA.SERVABVR = Pick(rng, kServices);
  // 25-1300 MHz on a 12.5 kHz raster (x 10 000: 125 units).
  SCA.FREQ.setUnits(250000 + static_cast<std::int64_t>(rng() % 102000) * 125);
  SCA.CITY = Pick(rng, kCities);
  SCA.COUNTY = Pick(rng, kCounties);
  SCA.STATE = Pick(rng, kStates);
  SCA.MONITOR = rng() % 4 == 0 ? "X" : "";  // as the form's check box writes it
  char date[16];
  std::snprintf(date, sizeof date, "%02u/%02u/%02u", static_cast<unsigned>(rng() % 12 + 1),
                static_cast<unsigned>(rng() % 28 + 1), static_cast<unsigned>(85 + rng() % 10));
  SCA.DATE = date;
  SCA.BANK = static_cast<std::uint8_t>(rng() % 21);
  SCA.CHANNEL = SCA.BANK ? static_cast<std::uint8_t>(rng() % 100 + 1) : 0;
  SCA.USER1 = rng() % 5 == 0 ? "PL 123.0" : "";
  SCA.USER2 = "";
  ScandataRecord::REMARKS =
      rng() % 3 == 0 ? "Heard often on weekends, " + std::to_string(i) : std::string();
}

// Adds records to the created, open SCANDATA in one batch, then closes it
// (which checkpoints the journal into the file). Returns the seconds taken.
inline double BuildScandata(std::mt19937& rng, std::size_t records) {
  const auto t0 = std::chrono::steady_clock::now();
  SCANDATA.BeginBatch();
  for (std::size_t i = 0; i < records; ++i) {
    FillScandata(rng, i);
    SCANDATA.Add();
  }
  SCANDATA.EndBatch();
  SCANDATA.Close();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Adds every one of kServices, named, to the created, open SERLIST in one batch.
inline void BuildSerlist() {
  SERLIST.BeginBatch();
  for (std::size_t i = 0; i < std::size(kServices); ++i) {
    SERLIST.Clear();
    SER.SERV = kServiceNames[i];
    SER.ABVR = kServices[i];
    SERLIST.Add();
  }
  SERLIST.EndBatch();
}

// Seconds since t0.
inline double SecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// --- Plain SQLite, each resource released by its owner ---
struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// A plain connection to SCANDATA.DAT with the service's settings. The service
// holds its file while it is open, so it is closed meanwhile and opened again
// when the connection goes.
class PlainConnection {
 public:
  PlainConnection() {
    SCANDATA.Close();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2("SCANDATA.DAT", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(db));
      std::exit(1);
    }
    db_.reset(db);
    sqlite3_exec(db,
                 "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; "
                 "PRAGMA synchronous=FULL; PRAGMA cache_size=-16384",
                 nullptr, nullptr, nullptr);
  }
  ~PlainConnection() {
    db_.reset();
    SCANDATA.Open();
  }
  PlainConnection(const PlainConnection&) = delete;
  PlainConnection& operator=(const PlainConnection&) = delete;

  Stmt Prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "prepare %s: %s\n", sql.c_str(), sqlite3_errmsg(db_.get()));
      std::exit(1);
    }
    return Stmt(s);
  }

 private:
  Db db_;
};

}  // namespace skelmar::bench
