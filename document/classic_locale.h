#pragma once
// The C library's "C" locale for converting numbers. A Qt program sets the process
// locale from the environment, and under a locale with a decimal comma snprintf writes
// "0,225" and strtof stops at "0.225"'s point. Every number the programs write or read
// is converted in the "C" locale instead, whatever the process or the thread has set.

#include <clocale>
#include <locale.h>

// The "C" locale, made once; (locale_t)0 in the unlikely case the C library cannot make it.
inline locale_t classicLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// Puts this thread in the "C" locale while it lives and gives the thread its own locale
// (or the process's) back afterwards. Cheap: it swaps one pointer of the thread.
class ClassicNumbers {
public:
    ClassicNumbers() : previous_(classicLocale() ? uselocale(classicLocale()) : static_cast<locale_t>(0)) {}
    ~ClassicNumbers()
    {
        if (previous_) uselocale(previous_);
    }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    locale_t previous_;
};
