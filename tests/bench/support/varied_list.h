/*
 * Entries are put together from word tables and number ranges, with one Dice supplying the choices
 * for the whole list, and are sorted once all exist. Because the draws share one sequence, adding,
 * removing or moving a draw, or resizing a table, changes the entries that follow and with them
 * the byte counts measured on the list.
 */
#pragma once
// A list of varied entries for the benchmarks: names, numbers and storage of
// all lengths, from a fixed seed so that every run measures the same list,
// sorted by name as the door shows them.
#include <algorithm>
#include <string>
#include <vector>

#include "list/bbs_record.h"

namespace dialdex::bench {

// A small fixed generator, so every run measures the same list.
class Dice {
 public:
  explicit Dice(unsigned seed) : state_(seed) {}
  // Steps a linear congruential generator, relying on unsigned wrap-around, and returns 0 to n -
  // 1; `n` must not be zero. The low 16 bits are dropped because they repeat with short periods in
  // such a generator.
  unsigned Next(unsigned n) {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) % n;
  }
  template <typename T, std::size_t N>
  const T& Pick(const T (&from)[N]) {
    return from[Next(N)];
  }

 private:
  unsigned state_;
};

inline std::vector<list::BbsRecord> VariedList(int count) {
  static const char* kFirst[] = {"THE", "BLUE", "NIGHT", "IRON", "SILICON", "LOST", "DARK", "CRYSTAL", "MIDNIGHT",
                                 "PIRATE'S", "DIGITAL", "OLD", "NORTHERN", "ELECTRIC", "RED", "STAR"};
  static const char* kSecond[] = {"OWL", "DUNGEON", "HARBOUR", "GATE", "CASTLE", "VALLEY", "FRONTIER", "CAVE",
                                  "EXCHANGE", "PALACE", "DEN", "OUTPOST", "TOWER", "GARDEN", "NEXUS", "ABYSS"};
  // Repeated strings weight the choice: three of the nine slots add nothing to the name and two
  // add " BBS".
  static const char* kThird[] = {"", "", " BBS", " BBS", " ONLINE", " II", " BBS & FILES", " SYSTEMS", ""};
  static const char* kBaud[] = {"2400", "9600", "14.4KBPS", "14400", "16.8 HST", "28.8K", "V.32BIS", "2400/MNP"};
  static const char* kStorage[] = {"40 MEGS", "210 MEGS", "1.2 GIGS", "80MB", "540 MEGS", "2 GIGS", "120 MEGS",
                                   "3.4 GIGS", "650 MEGS"};
  static const char* kSoftware[] = {"SEARCHLIGHT 2.25", "WILDCAT! 4.0", "PCBOARD 15.2", "MAXIMUS 2.02",
                                    "RENEGADE", "TELEGARD 3.0", "REMOTEACCESS 2.0"};
  static const char* kCity[] = {"BRELLTON, AB.", "PORTLAND, OR.", "SPRINGFIELD, IL.", "HALIFAX, NS.",
                                "TUCSON, AZ.", "ST. JOHN'S, NF.", "KALAMAZOO, MI."};
  static const char* kNet[] = {"FIDONET", "KELNET", "RIME", "ILINK", "WWIVNET", ""};
  Dice dice(1994);
  std::vector<list::BbsRecord> list;
  for (int i = 0; i < count; ++i) {
    list::BbsRecord r;
    r.name.Assign(std::string(dice.Pick(kFirst)) + " " + dice.Pick(kSecond) + dice.Pick(kThird));
    // The ranges are 201-980, 200-998 and 1000-9998, so a number is always 13 characters long.
    r.phone.Assign("(" + std::to_string(201 + dice.Next(780)) + ")" + std::to_string(200 + dice.Next(799)) + "-" +
                   std::to_string(1000 + dice.Next(8999)));
    r.baud.Assign(dice.Pick(kBaud));
    r.storage.Assign(dice.Pick(kStorage));
    r.sysop.Assign(std::string(dice.Pick(kFirst)) + " SYSOP");
    r.location.Assign(dice.Pick(kCity));
    r.hours.Assign(dice.Next(3) ? "24 HOURS" : "10PM - 6AM");
    // Drawn once and kept, because the network number below depends on the same choice.
    const std::string network = dice.Pick(kNet);
    r.network.Assign(network);
    // Without a network the number stays empty and its three draws are skipped. Otherwise it runs
    // from 1:0/0 to 400:998/98.
    r.netNumber.Assign(network.empty() ? "" : std::to_string(1 + dice.Next(400)) + ":" + std::to_string(dice.Next(999)) +
                                                 "/" + std::to_string(dice.Next(99)));
    r.software.Assign(dice.Pick(kSoftware));
    r.comment1.Assign(dice.Next(2) ? "FILES, DOORS AND MESSAGE BASES" : "ONLINE GAMES - NEW USERS WELCOME!");
    r.comment2.Assign(dice.Next(2) ? "" : "RUNNING SINCE " + std::to_string(1984 + dice.Next(10)));
    r.enteredBy.Assign("CALLER " + std::to_string(1 + dice.Next(300)));
    list.push_back(r);
  }
  // Names can repeat, and std::sort promises no order among equal ones.
  std::sort(list.begin(), list.end(),
            [](const list::BbsRecord& a, const list::BbsRecord& b) { return a.name.Str() < b.name.Str(); });
  return list;
}

}  // namespace dialdex::bench
