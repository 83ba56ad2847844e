// The checks a model goes through before a run, after a raw data file is linked and from
// Execute > Check Model: faults that stop a run (a cycle among the paths, two constructs with
// one label, a construct without indicators, an indicator the linked data does not hold) and
// faults a run can live with (an indicator in two blocks, a construct without paths). Every
// message names constructs and indicators in full.
#pragma once

#include <string>
#include <vector>

namespace kestrova {

class Document;

struct ModelFault {
    bool error = true;  // false: a warning, the run may go on
    std::string message;

    friend bool operator==(const ModelFault&, const ModelFault&) = default;
};

// The faults of DOCUMENT, errors first, each kind in model order. Ghost constructs take no
// part in a run and are not checked. Indicators are checked against the linked data only
// when its header was read.
std::vector<ModelFault> checkModel(const Document& document);

// True when FAULTS hold an error.
bool hasErrors(const std::vector<ModelFault>& faults);

// FAULTS as one text, a line each, "Error: " or "Warning: " first.
std::string faultText(const std::vector<ModelFault>& faults);

}  // namespace kestrova
