#pragma once
// How a failed expectation shows a SizeCheck: its verdict, size, texts and kept size.

#include <ostream>

#include "app/design_cycle.h"

inline void PrintTo(const SizeCheck& c, std::ostream* os)
{
    static const char* verdicts[] = {"Design", "Refuse", "Quiet"};
    *os << verdicts[static_cast<int>(c.verdict)] << " size " << c.size << " refusal \"" << c.refusal << "\" question \""
        << c.question << "\" kept ";
    if (c.kept) *os << *c.kept;
    else *os << "nothing";
}

// A check with the size kept as the requested size and, when given, the question asked first.
inline SizeCheck keeping(SizeCheck check, int size, const char* question = "")
{
    check.kept = size;
    check.question = question;
    return check;
}
