// A document observer for tests: records every change it hears of and every change of the
// modified flag.
#pragma once

#include <vector>

#include "model/document_observer.h"

namespace kestrova {

class RecordingObserver : public DocumentObserver {
public:
    std::vector<DocumentChange> changes;
    std::vector<bool> modifiedStates;

    void documentChanged(const DocumentChange& change) override { changes.push_back(change); }
    void modifiedChanged(bool modified) override { modifiedStates.push_back(modified); }
};

}  // namespace kestrova
