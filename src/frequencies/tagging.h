// Record tagging in the frequency browses: a tagged frequency entry shows a
// check mark in the "Tag" column, and Change and Delete then work on every
// tagged entry in turn.
//
// Tags are record numbers of SCANDATA kept in TagList (ui/globals.h), in
// the order in which they were tagged, each at most once. A tag is a record
// number, not a key value, so it follows its record into every order; the
// list lives as long as the program and is emptied by untag-all, at the start
// of tag-all, after every Change and Delete command, and when a browse starts
// other than through an order switch.
//
// TagList's entry buffer is the "tag list entry buffer" of the procedures
// below: they read and add entries through it.
//
// Finding a mark: the answer is that of a search of the list from its first
// entry (the entry found becomes the list's current entry; after a miss the
// last entry is current). TagList finds a record number in constant time,
// so a mark, a tag, an untag and a page of the browse cost the same with a
// million tags as with ten.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/key_order_list.h"
#include "platform/files/keyed_file.h"
#include "platform/files/record_number_list.h"
#include "platform/screen/definition.h"

namespace skelmar {

// The check mark of a tagged record (code page 437 character 251).
constexpr char kCheckMark = '\xFB';

// The mark of the file's current record (POINTER(file)): the check mark when
// the list holds its record number (that entry is then the list's current
// entry), else a space. A 1-character string; callers put it into TagMark.
std::string MTAGGED(files::KeyedFile& file, RecordNumberList& tags);

// The tag commands of a browse's command handling, with the highlighted
// record read into the record buffer:
//   Space, or LastKey 12 with "CTRL_T" or "CTRL_F4": toggle the record's tag
//     (handled := 1, RefreshRequest := 1); Space and CTRL_T also put a Down
//     keystroke into the keyboard buffer, so the bar moves on. Returns 2.
//   LastKey 12 with "CTRL_A": handled := 1; returns 1 (the browse tags all).
//   LastKey 12 with "CTRL_U": empties the list, handled := 1; returns 0.
//   Anything else: returns 0.
// Without a current record (POINTER(file) 0) a toggle changes no tag.
int MTAGKEY(files::KeyedFile& file, std::int16_t& handled, RecordNumberList& tags);

// Change and Delete with the highlighted record read: when nothing is
// tagged, tags that record, so the command works on it alone.
void MTAGCHECK(files::KeyedFile& file, RecordNumberList& tags);

// A click in a list area (ClickedItem 91): when MouseCol lies in the tag
// column (from firstCol over width; firstCol not 0) and MouseRow in the list
// (from firstRow over height), or when Shift was held with the click: forgets
// a pending double click and puts a Ctrl-F4 keystroke into the keyboard
// buffer, which arrives as the command word "CTRL_F4" and toggles the tag of
// the clicked row without moving the bar on.
void MTAGBUTTON(int firstCol, int width, int firstRow, int height);

// Tag all, a step of each frequency browse: opens the progress window and
// reads the record numbers of the whole key `key` once, in key order, from
// the key's index (the records themselves are not read), counting every one
// and tagging each except, with skipFirstEmpty, those whose first key
// component is empty (the Bank order leaves bank 0 untagged). A key pressed
// meanwhile is consumed, leaves nothing tagged and stops it.
void TAGALL(files::KeyedFile& file, const files::Key& key, bool skipFirstEmpty = false);

// Tag all under a filter: the same, over the entries the filter shows.
void TAGALL(const KeyOrderList& shown);

// Empties TagList and gives its memory back.
void UntagAll();

// The progress window of tag all (8 x 28 at row 10, column 28) and the count
// it shows.
const screen::ScreenDef& TagAllScreen();
std::int32_t TagAllCount();

}  // namespace skelmar
