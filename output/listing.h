#pragma once
// The coefficient listing: a commented header that describes the design, then the
// coefficients framed by the user's symbols. Every line ends with CR LF.
//
// The count line "ncoeff_t ncoeff = N;" stands between the header and the first Pre
// string line when the software target is C/C++: the Pre string's array has element type
// coeff_t, and a program that includes the listing gets the count beside it. MATLAB
// scripts and free-form listings have no such statement, so they get none.
//
// A cascade of second-order sections lists its rows instead, after a header that ends with
// the section count and the convention of the target: for C/C++ "ncoeff_t nsections = K;"
// and "coeff_t sos[ ][5]" of rows {b0, b1, b2, -a1, -a2} (with "ncoeff_t shift[ ]" in fixed
// point), for MATLAB the matrix sos of rows [b0 b1 b2 1 a1 a2] and g, for the free form one
// section a line between the Pre string and the Post string.

#include <string>

#include "document/design_document.h"

// Above this many coefficients Tapsmith leaves the values out of the listing (they go
// straight into the saved file): a value line takes at most 28 characters, so the
// listing stays below the coefficient window's 32000 characters after any header.
inline constexpr int LISTING_DISPLAY_LIMIT = 1000;
inline constexpr int LISTING_WINDOW_LIMIT = 32000;
inline constexpr int LISTING_BLOCK_VALUES = 128;

// Fills doc.listingBuffer with the listing of the last design and sets or clears
// doc.tooManyToShow.
void buildCoefficientListing(DesignDocument& doc);

// Appends to `out` the values first ... first + count - 1 that a listing too large to show
// left out, in the number format and delimiter the listing was built with (d.listed), and
// with `last` the Post string line after them.
void appendLeftOutValues(std::string& out, const DesignedFilter& d, int first, int count, bool last);
