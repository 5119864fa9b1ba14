#pragma once
// Rows that say whose they are. Every per-car and per-tool row carries its own number (`.number =
// 7`, `.tool = kPump`), so a row is found by searching for it rather than by counting braces, and
// a table checks at compile time that its rows are labelled in order: a row left out, one too many
// or two swapped stops the build at the table.

namespace gamedata {

// True when row i of `rows` is labelled first + i (the label is the member `label`), for every row.
template <class Rows, class Row, class Label>
constexpr bool numberedInOrder(const Rows& rows, Label Row::*label, int first) {
  int want = first;
  for (const Row& row : rows)
    if (static_cast<int>(row.*label) != want++) return false;
  return true;
}

// True when the member `field` of every row is at most `limit`.
template <class Rows, class Row, class Field>
constexpr bool noneAbove(const Rows& rows, Field Row::*field, Field limit) {
  for (const Row& row : rows)
    if (row.*field > limit) return false;
  return true;
}

}  // namespace gamedata
