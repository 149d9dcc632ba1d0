#pragma once
// Reading the reference data that tests/reference/*.py wrote: each line a tag, then numbers.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The lines of REFERENCE_DIR/file that start with `tag`, as numbers.
inline std::vector<std::vector<double>> referenceRows(const std::string& file, const std::string& tag)
{
    std::vector<std::vector<double>> rows;
    std::ifstream in(std::string(REFERENCE_DIR) + "/" + file);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        std::string first;
        fields >> first;
        if (first != tag) continue;
        std::vector<double> row;
        double v = 0.0;
        while (fields >> v) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// |got - want| relative to |want|.
inline double relative(double got, double want) { return std::fabs(got - want) / std::max(std::fabs(want), 1e-300); }
