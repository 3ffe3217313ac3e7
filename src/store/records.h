// The five record files of the system, their record buffers and keys.
//
// One global buffer per file, named by its prefix, with the layout's field
// names: SCA.NAME is SCA:NAME. Keys are reached through the buffer as well
// (SCA.BY_NAME is SCA:BY_NAME); they are static members and take no room in
// the record. The memo REMARKS of SCANDATA is SCA.REMARKS.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files/fixed.h"
#include "platform/files/keyed_file.h"

namespace skelmar {

using files::Key;
using files::KeyedFile;

// SCANDATA: one frequency entry.
struct ScandataRecord {
  FixedString<30> NAME;
  FixedString<5> SERVABVR;
  Decimal FREQ;
  FixedString<20> CITY;
  FixedString<20> COUNTY;
  FixedString<2> STATE;
  FixedString<1> MONITOR;
  FixedString<8> DATE;  // mm/dd/yy as typed, or blanks
  std::uint8_t BANK;
  std::uint8_t CHANNEL;
  FixedString<10> USER1;
  FixedString<10> USER2;

  static FixedString<120> REMARKS;  // the memo, read and stored with the record
  static const Key BY_NAME;
  static const Key BY_FREQ;
  static const Key BY_STATE;
  static const Key BY_BANK;
  static const Key BY_SERVICE;
};

// SERLIST: one service code.
struct SerlistRecord {
  FixedString<20> SERV;
  FixedString<5> ABVR;

  static const Key SLIST;
  static const Key SABVR;  // unique
};

// INFILE: opened at start-up, never read or written.
struct InfileRecord {
  FixedString<20> SERVICE;
  FixedString<30> NAME;
  Decimal FREQ;
  FixedString<20> CITY;
  FixedString<20> COUNTY;
  FixedString<2> STATE;
  FixedString<1> MONITOR;
  FixedString<8> DATE;
  FixedString<65> REMARKS;
  std::uint8_t SELECTION;
};

// DEFAULTS: the settings, always record number 1.
struct DefaultsRecord {
  FixedString<20> USER1;
  FixedString<20> USER2;
  std::uint8_t RESERVED1[142];
  FixedString<20> CONDON;
  FixedString<20> CONDOFF;
  FixedString<20> LINE8;
  FixedString<20> LINE6;
  std::uint8_t RESERVED2[21];
};

// PRTCTL: one printer with its control codes (raw bytes).
struct PrtctlRecord {
  FixedString<40> PRINTERNAME;
  FixedString<20> CPRESSON;
  FixedString<20> CPRESSOFF;
  FixedString<20> LINES8;
  FixedString<20> LINES6;
  std::uint8_t REPLENGTH;
  std::uint8_t REPLENGCON;

  static const Key PRNTNXD;
};

static_assert(sizeof(ScandataRecord) == 113);
static_assert(sizeof(SerlistRecord) == 25);
static_assert(sizeof(InfileRecord) == 172);
static_assert(sizeof(DefaultsRecord) == 283);
static_assert(sizeof(PrtctlRecord) == 122);
static_assert(offsetof(ScandataRecord, FREQ) == 35 && offsetof(ScandataRecord, BANK) == 91 &&
              offsetof(ScandataRecord, USER2) == 103);
static_assert(offsetof(InfileRecord, FREQ) == 50 && offsetof(InfileRecord, SELECTION) == 171);
static_assert(offsetof(DefaultsRecord, CONDON) == 182 && offsetof(DefaultsRecord, LINE6) == 242 &&
              offsetof(DefaultsRecord, RESERVED2) == 262);
static_assert(offsetof(PrtctlRecord, REPLENGTH) == 120);

// The record buffers.
extern ScandataRecord SCA;
extern SerlistRecord SER;
extern InfileRecord INF;
extern DefaultsRecord DEF;
extern PrtctlRecord PRT;

// The files, bound to their buffers.
extern KeyedFile SCANDATA;
extern KeyedFile SERLIST;
extern KeyedFile INFILE;
extern KeyedFile DEFAULTS;
extern KeyedFile PRTCTL;

// All five, in the order the program opens them.
inline KeyedFile* const kRecordFiles[] = {&SCANDATA, &SERLIST, &INFILE, &DEFAULTS, &PRTCTL};

// Layout descriptions, for the service and the tests.
extern const files::FileDef kScandataDef;
extern const files::FileDef kSerlistDef;
extern const files::FileDef kInfileDef;
extern const files::FileDef kDefaultsDef;
extern const files::FileDef kPrtctlDef;

}  // namespace skelmar
