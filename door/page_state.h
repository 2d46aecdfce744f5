#pragma once
// Which page of the list the screen shows and how many pages there are: the
// page view's state, kept from one command to the next.
#include "list/bbs_list.h"

namespace dialdex::door {

struct PageState {
  int current = 1;
  int count = 1;

  // The page count for the list now, worked out here only. An empty list (a
  // file made elsewhere) has no page count of its own: the last one stands.
  // A list on one page is shown from page 1.
  void Recount(const list::BbsList& list) {
    if (const int pages = list::PagesFor(list.Count()); pages > 0) count = pages;
    if (list.Count() <= list::kEntriesPerPage) current = 1;
  }
};

}  // namespace dialdex::door
