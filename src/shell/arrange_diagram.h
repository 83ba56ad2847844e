// Layout > Arrange: the automatic layout of an imported model applied to a drawn one.
#pragma once

namespace kestrova {

class Document;

// Places the constructs of DOCUMENT in columns by their depth in the path graph and each
// construct's indicators on its outer side, away from its paths, as one undo step. Text
// items and unattached indicators stay where they are. kOk, or kFailed with no constructs.
int arrangeDiagram(Document& document);

}  // namespace kestrova
