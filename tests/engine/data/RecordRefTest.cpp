/*
 * Checks that a RecordRef follows the life of its record: it reads as null once the record is
 * destroyed, whether by Records::Clear, the end of a session or the owner letting go. Two small
 * notes on disk, the first linking to the second, supply records loaded by path. The last test
 * goes the other way and writes references back to JSON.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/data/Content.h"
#include "engine/data/JsonFields.h"
#include "engine/data/Record.h"
#include "tests/support/SessionTest.h"

using namespace eng;

namespace {
struct Note : Record {
  TYPE_INFO(Note, Record)
 public:
  std::string text;
  RecordRef<Note> next;
  void Fields(FieldVisitor& v) override { v("text", text)("next", next); }
};
REGISTER_RECORD(Note)

struct RecordRefTest : SessionTest {
  void SetUp() override {
    WriteFile("notes/a.json", R"({"type":"Note","text":"first","next":"notes/b"})");
    WriteFile("notes/b.json", R"({"type":"Note","text":"second"})");
    data::Content::SetRoot(Dir().string());
  }
};
}  // namespace

TEST_F(RecordRefTest, KeptRecordsReadEmptyOnceTheirStoreIsCleared) {
  RecordRef<Note> a = Records::Load<Note>("notes/a");
  ASSERT_TRUE(a);
  // Copied out while a is still alive, because a->next cannot be reached after Clear.
  RecordRef<Note> b = a->next;  // a reference read from data
  ASSERT_TRUE(b);
  EXPECT_EQ(b->text, "second");

  Records::Clear();
  EXPECT_FALSE(a);
  EXPECT_EQ(a.Get(), nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(a.operator->(), nullptr);

  RecordRef<Note> again = Records::Load<Note>("notes/a");  // loaded anew: a record of its own
  ASSERT_TRUE(again);
  EXPECT_EQ(again->text, "first");
  EXPECT_FALSE(a) << "an old handle never comes back to life on a new record";
}

TEST_F(RecordRefTest, KeptRecordsReadEmptyOnceTheSessionEnds) {
  RecordRef<Note> a = Records::Load<Note>("notes/a");
  ASSERT_TRUE(a);
  NewSession();
  EXPECT_FALSE(a);
}

TEST_F(RecordRefTest, ARecordMadeAtRunTimeLivesApartFromItsCopies) {
  auto made = std::make_unique<Note>();
  made->text = "made";
  // The copy takes the text but not the identity, so references to the original must not follow
  // it. Destroying made empties ref and leaves copyRef valid.
  auto copy = std::make_unique<Note>(*made);
  RecordRef<Note> ref(made.get()), copyRef(copy.get());
  EXPECT_NE(ref, copyRef);
  made.reset();
  EXPECT_FALSE(ref);
  ASSERT_TRUE(copyRef);
  EXPECT_EQ(copyRef->text, "made");
}

TEST_F(RecordRefTest, InDataAReferenceIsTheRecordsPath) {
  Note* a = Records::Load<Note>("notes/a");
  ASSERT_TRUE(a);
  const Json j = data::FieldsToJson(*a);
  EXPECT_EQ(j["next"], "notes/b");
  // The holder lives on the stack, so Clear does not destroy it; only the note its next points to
  // goes away.
  Note holder;
  holder.next = a->next;
  Records::Clear();  // a reference to a record that is gone is written as nothing
  EXPECT_TRUE(data::FieldsToJson(holder)["next"].is_null());
}
