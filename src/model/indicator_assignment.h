// Assigning indicators to one construct by name: names are assigned to and removed from a
// working copy of the construct's indicators and mode, which is applied to the document as
// one undo step, or dropped, which leaves the construct as it was.
#pragma once

#include <string_view>
#include <vector>

namespace kestrova {

class Document;

class IndicatorAssignment {
public:
    // One indicator of the working copy: its name and its index among the construct's
    // indicators when the assignment began (-1 for one assigned since).
    struct Entry {
        int nameIndex = 0;
        int original = -1;
    };

    // Starts from the indicators of construct CONSTRUCT_INDEX of DOCUMENT (none when there
    // is no such construct).
    IndicatorAssignment(const Document& document, int constructIndex);

    const std::vector<Entry>& indicators() const { return indicators_; }

    // Appends an indicator named NAME_INDEX.
    void assign(int nameIndex);
    // Removes the first indicator named NAME_INDEX; false when there is none.
    bool remove(int nameIndex);

    // The block's mode: formative (the indicators form the construct) or reflective.
    bool formative() const { return formative_; }
    void setFormative(bool formative) { formative_ = formative; }

    // Gives the construct LABEL, the working copy's mode and its indicators: those removed
    // are deleted, those assigned appended in order. When indicators were assigned, all the
    // construct's indicators are then placed around it away from its paths, as Layout >
    // Arrange places a block's indicators (model_layout); a removal alone moves none. One
    // undo step; kOk, or kFailed when the construct or an indicator is gone.
    int apply(Document& document, std::string_view label) const;

private:
    int constructIndex_;
    bool formative_ = false;
    std::vector<Entry> indicators_;
};

}  // namespace kestrova
