// A hook a row reader calls before it reads a text column, so that a value the record keeps apart
// can be put in place of its long-value id first.
#pragma once

#include <functional>

// Called with a column's position before the text of that column is read from the row: it may put
// the value itself in place of a value the record keeps apart (the row changes in place).
using ColumnTextResolver = std::function<void(int index)>;
