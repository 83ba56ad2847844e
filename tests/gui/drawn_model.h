// The model a new user draws first, shared by the GUI tests and the screenshots: three
// constructs in a row, the indicators the assignment dialog gives them, and two paths.
#pragma once

#include <vector>

#include "model/document.h"
#include "model/indicator_assignment.h"

namespace kestrova::gui {

// Draws into DOC, in the order the walk of a new user's first model takes: the constructs
// Image, Satisfaction and Loyalty at y 300 and x 300, 900 and 1500; their indicators (five,
// three and three); the paths Image -> Satisfaction -> Loyalty.
inline void drawThreeConstructs(Document& doc)
{
    const struct {
        const char* label;
        int x, y;
        std::vector<const char*> names;
    } blocks[] = {{"Image", 300, 300, {"IMAG1", "IMAG2", "IMAG3", "IMAG4", "IMAG5"}},
                  {"Satisfaction", 900, 300, {"CUSA1", "CUSA2", "CUSA3"}},
                  {"Loyalty", 1500, 300, {"CUSL1", "CUSL2", "CUSL3"}}};
    const int first = doc.constructCount();
    for (const auto& b : blocks) {
        Construct prototype;
        prototype.x = b.x;
        prototype.y = b.y;
        doc.addConstruct(&prototype, kKeepPosition);
    }
    int index = first;
    for (const auto& b : blocks) {
        IndicatorAssignment assignment(doc, index++);
        for (const char* name : b.names)
            assignment.assign(doc.findOrAddName(name));
        assignment.apply(doc, b.label);
    }
    doc.addLink(*doc.constructAt(first), *doc.constructAt(first + 1));
    doc.addLink(*doc.constructAt(first + 1), *doc.constructAt(first + 2));
}

}  // namespace kestrova::gui
