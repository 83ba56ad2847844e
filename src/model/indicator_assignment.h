// Assigning indicators to one construct by name: names are assigned to and removed from a
// working copy of the construct's indicators, which is applied to the document as one undo
// step, or dropped, which leaves the construct as it was.
#pragma once

#include <string_view>
#include <vector>

namespace kestrova {

class Document;

// Where the K-th indicator (counted from 1) of a construct at X, Y is placed when it is
// assigned: five to a row, 50 apart, the first row 75 below the construct.
struct AssignedPosition {
    int x = 0;
    int y = 0;
    friend bool operator==(const AssignedPosition&, const AssignedPosition&) = default;
};
AssignedPosition assignedIndicatorPosition(int x, int y, int k);

class IndicatorAssignment {
public:
    // One indicator of the working copy: its name, its position, and its index among the
    // construct's indicators when the assignment began (-1 for one assigned since).
    struct Entry {
        int nameIndex = 0;
        int x = 0;
        int y = 0;
        int original = -1;
    };

    // Starts from the indicators of construct CONSTRUCT_INDEX of DOCUMENT (none when there
    // is no such construct).
    IndicatorAssignment(const Document& document, int constructIndex);

    const std::vector<Entry>& indicators() const { return indicators_; }

    // Appends an indicator named NAME_INDEX at the position of its number after the addition.
    void assign(int nameIndex);
    // Removes the first indicator named NAME_INDEX; false when there is none.
    bool remove(int nameIndex);

    // Gives the construct LABEL and the working copy's indicators: those removed are deleted,
    // those assigned appended in order. One undo step; kOk, or kFailed when the construct or
    // an indicator is gone.
    int apply(Document& document, std::string_view label) const;

private:
    int constructIndex_;
    int x_ = 0;
    int y_ = 0;
    std::vector<Entry> indicators_;
};

}  // namespace kestrova
