// The five record files: buffers, layouts, file objects and keys.
#include "store/records.h"

#include <cstddef>

namespace skelmar {

using files::FieldDef;
using files::FieldType;
using files::FileDef;
using files::KeyDef;

// One shared buffer per file: the KeyedFile objects below are given these addresses, so there is a
// single current record for each file.
ScandataRecord SCA;
SerlistRecord SER;
InfileRecord INF;
DefaultsRecord DEF;
PrtctlRecord PRT;
// A static member, so it lies outside SCA and is not counted in sizeof(ScandataRecord). It is
// missing from the field list for that reason and is handed to SCANDATA separately. Its length
// must agree with the 120 in kScandataDef.
FixedString<120> ScandataRecord::REMARKS;

// Takes name, offset and size from the struct itself, so a resized or moved member is followed
// without further edits. The order of the entries in a list matters all the same: keys name their
// fields by position, and BY_FREQ {2, 0} means FREQ, then NAME. A field inserted ahead of others
// shifts those numbers.
#define SKELMAR_FIELD(Rec, Field, Type) \
  FieldDef { #Field, FieldType::Type, offsetof(Rec, Field), sizeof(Rec::Field) }

// clang-format off
const FileDef kScandataDef{
    "SCANDATA", "SCANDATA.DAT", "SCA", sizeof(ScandataRecord),
    {
        SKELMAR_FIELD(ScandataRecord, NAME,     String),   // 0
        SKELMAR_FIELD(ScandataRecord, SERVABVR, String),   // 1
        SKELMAR_FIELD(ScandataRecord, FREQ,     Decimal),  // 2
        SKELMAR_FIELD(ScandataRecord, CITY,     String),   // 3
        SKELMAR_FIELD(ScandataRecord, COUNTY,   String),   // 4
        SKELMAR_FIELD(ScandataRecord, STATE,    String),   // 5
        SKELMAR_FIELD(ScandataRecord, MONITOR,  String),   // 6
        SKELMAR_FIELD(ScandataRecord, DATE,     String),   // 7
        SKELMAR_FIELD(ScandataRecord, BANK,     Byte),     // 8
        SKELMAR_FIELD(ScandataRecord, CHANNEL,  Byte),     // 9
        SKELMAR_FIELD(ScandataRecord, USER1,    String),   // 10
        SKELMAR_FIELD(ScandataRecord, USER2,    String),   // 11
    },
    {
        KeyDef{"BY_NAME",    {0}},
        KeyDef{"BY_FREQ",    {2, 0}},
        KeyDef{"BY_STATE",   {5, 4, 3, 0}},
        KeyDef{"BY_BANK",    {8, 9}},
        KeyDef{"BY_SERVICE", {1, 0}},
    },
    120, false, "frequencies",
};

// SLIST orders by field 0, the description, and SABVR by field 1, the code.
const FileDef kSerlistDef{
    "SERLIST", "SERLIST.DAT", "SER", sizeof(SerlistRecord),
    {
        SKELMAR_FIELD(SerlistRecord, SERV, String),  // 0
        SKELMAR_FIELD(SerlistRecord, ABVR, String),  // 1
    },
    {
        KeyDef{"SLIST", {0}},
        KeyDef{"SABVR", {1}, true},
    },
};

// Has no keys, so no Key object is defined for it at the end. REMARKS is an ordinary field inside
// the record here, unlike the one of ScandataRecord.
const FileDef kInfileDef{
    "INFILE", "INFILE.DAT", "INF", sizeof(InfileRecord),
    {
        SKELMAR_FIELD(InfileRecord, SERVICE,   String),
        SKELMAR_FIELD(InfileRecord, NAME,      String),
        SKELMAR_FIELD(InfileRecord, FREQ,      Decimal),
        SKELMAR_FIELD(InfileRecord, CITY,      String),
        SKELMAR_FIELD(InfileRecord, COUNTY,    String),
        SKELMAR_FIELD(InfileRecord, STATE,     String),
        SKELMAR_FIELD(InfileRecord, MONITOR,   String),
        SKELMAR_FIELD(InfileRecord, DATE,      String),
        SKELMAR_FIELD(InfileRecord, REMARKS,   String),
        SKELMAR_FIELD(InfileRecord, SELECTION, Byte),
    },
    {},
};

// The reserved areas are kept as text fields so that they are stored as they
// are and cleared with the record.
const FileDef kDefaultsDef{
    "DEFAULTS", "DEFAULTS.DAT", "DEF", sizeof(DefaultsRecord),
    {
        SKELMAR_FIELD(DefaultsRecord, USER1,     String),
        SKELMAR_FIELD(DefaultsRecord, USER2,     String),
        SKELMAR_FIELD(DefaultsRecord, RESERVED1, String),
        SKELMAR_FIELD(DefaultsRecord, CONDON,    String),
        SKELMAR_FIELD(DefaultsRecord, CONDOFF,   String),
        SKELMAR_FIELD(DefaultsRecord, LINE8,     String),
        SKELMAR_FIELD(DefaultsRecord, LINE6,     String),
        SKELMAR_FIELD(DefaultsRecord, RESERVED2, String),
    },
    {},
    0,
    true,  // always holds record 1
};

// The only key rests on field 0, so PRINTERNAME has to stay first or the key's number must change
// with it.
const FileDef kPrtctlDef{
    "PRTCTL", "PRTCTL.DAT", "PRT", sizeof(PrtctlRecord),
    {
        SKELMAR_FIELD(PrtctlRecord, PRINTERNAME, String),  // 0
        SKELMAR_FIELD(PrtctlRecord, CPRESSON,    String),
        SKELMAR_FIELD(PrtctlRecord, CPRESSOFF,   String),
        SKELMAR_FIELD(PrtctlRecord, LINES8,      String),
        SKELMAR_FIELD(PrtctlRecord, LINES6,      String),
        SKELMAR_FIELD(PrtctlRecord, REPLENGTH,   Byte),
        SKELMAR_FIELD(PrtctlRecord, REPLENGCON,  Byte),
    },
    {
        KeyDef{"PRNTNXD", {0}},
    },
};
// clang-format on

#undef SKELMAR_FIELD

// These come after the definitions and buffers they point to, and objects in one source file are
// initialised in order, so the targets are ready first. Only SCANDATA has a separate text buffer;
// the others pass nullptr.
KeyedFile SCANDATA(kScandataDef, &SCA, &ScandataRecord::REMARKS);
KeyedFile SERLIST(kSerlistDef, &SER, nullptr);
KeyedFile INFILE(kInfileDef, &INF, nullptr);
KeyedFile DEFAULTS(kDefaultsDef, &DEF, nullptr);
KeyedFile PRTCTL(kPrtctlDef, &PRT, nullptr);

// The number is the key's position in the file definition's key list, so both must be changed
// together. BY_STATE, for example, is 2: the third entry, which sorts by fields 5, 4, 3 and 0,
// that is state, county, city and name.
const Key ScandataRecord::BY_NAME{&SCANDATA, 0};
const Key ScandataRecord::BY_FREQ{&SCANDATA, 1};
const Key ScandataRecord::BY_STATE{&SCANDATA, 2};
const Key ScandataRecord::BY_BANK{&SCANDATA, 3};
const Key ScandataRecord::BY_SERVICE{&SCANDATA, 4};
// Numbering starts again at 0 for each file, following the key list of kSerlistDef here.
const Key SerlistRecord::SLIST{&SERLIST, 0};
const Key SerlistRecord::SABVR{&SERLIST, 1};
const Key PrtctlRecord::PRNTNXD{&PRTCTL, 0};

}  // namespace skelmar
