#pragma once
// Reading the reference data that tests/reference/*.py wrote: each line a tag, then numbers.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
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

// One line of a file of named cases: its tag and its numbers.
struct TaggedRow {
    std::string tag;
    std::vector<double> values;
};

// REFERENCE_DIR/file read as cases: each "case NAME" line starts one, and every line after it
// (up to the next) belongs to it as a tagged row of numbers.
inline std::map<std::string, std::vector<TaggedRow>> referenceCases(const std::string& file)
{
    std::map<std::string, std::vector<TaggedRow>> cases;
    std::ifstream in(std::string(REFERENCE_DIR) + "/" + file);
    std::vector<TaggedRow>* current = nullptr;
    for (std::string text; std::getline(in, text);) {
        std::istringstream fields(text);
        TaggedRow row;
        fields >> row.tag;
        if (row.tag == "case") {
            std::string name;
            fields >> name;
            current = &cases[name];
            continue;
        }
        if (!current) continue;
        for (double v = 0.0; fields >> v;) row.values.push_back(v);
        current->push_back(row);
    }
    return cases;
}

// |got - want| relative to |want|.
inline double relative(double got, double want) { return std::fabs(got - want) / std::max(std::fabs(want), 1e-300); }
