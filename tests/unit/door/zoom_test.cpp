/*
 * Checks the screen that ZoomEntry draws for one record, cell by cell, both text and colour. Both
 * tests go through Zoom, which stores records, shows a list page, queues a key and only then opens
 * the view. The expected values are taken from the same records that were written, so a field at
 * the wrong column or in the wrong colour shows up as a mismatch at its place.
 */
#include <gtest/gtest.h>

#include <string>

#include "door/page_view.h"
#include "door/zoom_view.h"
#include "door_fixture.h"

namespace dialdex::door {
namespace {

class ZoomTest : public testing::DoorFixture {
 protected:
  // Loads the records as a page display would, then zooms entry n and
  // presses key.
  void Zoom(const std::vector<list::BbsRecord>& records, int n, std::string_view key = "\r") {
    WriteRecords(records);
    ResetList();
    ShowFreshPage(ctx);
    // The key has to be queued before ZoomEntry runs, because the view reads one before it
    // returns.
    Type(key);
    ZoomEntry(ctx, n);
  }
  // Text from column `from`, as long as the expectation.
  void ExpectText(int row, int from, const std::string& text, int fg) {
    // Both ends of Row are included, hence the - 1: "2" expected at column 4 reads columns 4 to 4.
    // The colour is checked at the first cell only.
    EXPECT_EQ(Row(row, from, from + static_cast<int>(text.size()) - 1), text) << "row " << row << "\n" << Dump();
    EXPECT_EQ(Fg(from, row), fg) << "row " << row << " col " << from;
  }
};

TEST_F(ZoomTest, EveryFieldInItsPlace) {
  // The middle one of three records is zoomed, so a number that is off by one would show a
  // neighbour's fields.
  Zoom({MakeRecord(1), MakeRecord(2), MakeRecord(3)}, 2);
  const list::BbsRecord r = MakeRecord(2);

  EXPECT_TRUE(RowBlank(1));
  ExpectText(2, 27, "DIALDEX v1.01 - By Halvorsk", 15);
  ExpectText(3, 24, "Zoom Mode (Display Entire Record)", 10);
  EXPECT_TRUE(RowBlank(4));
  EXPECT_EQ(Row(5, 1, 78), TopFrameLine());
  EXPECT_EQ(Row(7, 1, 78), SeparatorLine());
  // A hex escape takes in every hex digit that follows, so the blank after \xB3 also keeps the B
  // of "Bulletin" and "Baud" out of it.
  EXPECT_EQ(Row(6, 1, 78), " \xB3 No. \xB3 Bulletin Board Name:      \xB3 Phone Number: \xB3 Baud Rate: \xB3 Megs/Gigs: \xB3");
  // Fg, Ch and Attr take the column first, while Row takes the row first: this is column 3 of row
  // 6.
  EXPECT_EQ(Fg(3, 6), 9);
  EXPECT_EQ(Fg(8, 6), 14);

  ExpectText(8, 4, "2", 7);
  ExpectText(8, 10, r.name.Str(), 11);
  ExpectText(8, 38, r.phone.Str(), 11);
  ExpectText(8, 54, r.baud.Str(), 11);
  ExpectText(8, 67, r.storage.Str(), 11);

  const struct {
    int row;
    const char* label;
    std::string value;
  } details[] = {
      {10, "Bulletin Board Sysop: ", r.sysop.Str()},
      {11, "Bulletin Board Location: ", r.location.Str()},
      {12, "Bulletin Board Hours: ", r.hours.Str()},
      {13, "Primary Network Name: ", r.network.Str()},
      {14, "Primary Network Number: ", r.netNumber.Str()},
      {15, "Bulletin Board Software: ", r.software.Str()},
  };
  for (const auto& d : details) {
    ExpectText(d.row, 10, d.label, 15);
    ExpectText(d.row, 38, d.value, 11);
  }
  ExpectText(17, 10, "Additional Information about " + r.name.Str() + ":", 15);
  ExpectText(18, 10, r.comment1.Str(), 11);
  ExpectText(19, 10, r.comment2.Str(), 11);
  ExpectText(21, 10, "Record Entered By: ", 15);
  ExpectText(21, 29, r.enteredBy.Str(), 11);

  for (int row = 8; row <= 22; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Row(row, 1, 2), " \xB3");
    EXPECT_EQ(Ch(78, row), 0xB3);
    EXPECT_EQ(Fg(1, row), 14);
    EXPECT_EQ(Fg(2, row), 14);
    EXPECT_EQ(Fg(78, row), 14);
    EXPECT_EQ(Ch(79, row), ' ');
  }
  for (int row : {9, 16, 20, 22}) EXPECT_EQ(Row(row, 3, 77), std::string(75, ' ')) << row;

  // Bottom frame with the prompt over its middle, white on red.
  const std::string bottom = BottomFrameLine();
  EXPECT_EQ(Row(23, 1, 26), bottom.substr(0, 26));
  // Column 54 is index 53 of the line. The prompt is 27 characters long and covers columns 27 to
  // 53, which leaves 25 frame cells up to column 78.
  EXPECT_EQ(Row(23, 54, 78), bottom.substr(53, 25));
  ExpectText(23, 27, "  Press ENTER to continue  ", 15);
  EXPECT_EQ(Attr(27, 23), 0x4F);
  EXPECT_EQ(Attr(53, 23), 0x4F);
  EXPECT_EQ(Attr(54, 23), 0x0E);
  EXPECT_TRUE(RowBlank(24));

  // The key is read; the cursor is parked top left in white on black.
  EXPECT_TRUE(keys.Empty());
  EXPECT_EQ(crt.TextAttr(), 0x0F);
}

TEST_F(ZoomTest, LongestFieldsAndEmptyFields) {
  list::BbsRecord full = MakeRecord(1);
  full.name.Assign(std::string(25, 'N'));
  full.comment1.Assign(std::string(65, 'C'));
  list::BbsRecord empty;  // every field empty
  Zoom({full}, 1, "x");  // any key closes the view
  // The heading starts at column 10 and has 29 characters before the name, so a name of 25 fills
  // columns 39 to 63 and the colon lands on 64.
  EXPECT_EQ(Row(17, 64, 64), ":");
  EXPECT_EQ(Row(17, 65, 77), std::string(13, ' '));
  EXPECT_EQ(Row(18, 10, 74), std::string(65, 'C'));
  EXPECT_EQ(Row(18, 75, 77), "   ");

  // Starts the second view from an empty screen, so nothing of the first record can be taken for
  // its output.
  crt.ClrScr();
  Zoom({empty}, 1);
  EXPECT_EQ(Row(8, 3, 77), std::string(" 1") + std::string(73, ' '));
  EXPECT_EQ(Row(10, 10, 77), "Bulletin Board Sysop:" + std::string(47, ' '));
  EXPECT_EQ(Row(17, 10, 39), "Additional Information about :");
  EXPECT_EQ(Row(21, 10, 28), "Record Entered By: ");
  EXPECT_EQ(Ch(78, 21), 0xB3);
}

}  // namespace
}  // namespace dialdex::door
