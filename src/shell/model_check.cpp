#include "shell/model_check.h"

#include <algorithm>
#include <map>

#include "model/document.h"

namespace kestrova {

namespace {

// A label as one line: line breaks become blanks, blanks at either end go.
std::string oneLine(std::string_view label)
{
    std::string text;
    for (char c : label)
        text += c == '\r' || c == '\n' ? ' ' : c;
    std::string collapsed;
    for (char c : text)
        if (c != ' ' || (!collapsed.empty() && collapsed.back() != ' '))
            collapsed += c;
    while (!collapsed.empty() && collapsed.back() == ' ')
        collapsed.pop_back();
    return collapsed;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

class Checker {
public:
    explicit Checker(const Document& document) : doc_(document)
    {
        for (int i = 0; i < doc_.constructCount(); ++i)
            labels_.push_back(oneLine(doc_.constructAt(i)->label.str()));
    }

    std::vector<ModelFault> run()
    {
        cycles();
        duplicateLabels();
        blocks();
        missingIndicators();
        sharedIndicators();
        std::stable_partition(faults_.begin(), faults_.end(),
                              [](const ModelFault& f) { return f.error; });
        return faults_;
    }

private:
    bool takesPart(int index) const
    {
        const Construct* c = doc_.constructAt(index);
        return c != nullptr && !c->ghost;
    }

    void add(bool error, std::string message) { faults_.push_back({error, std::move(message)}); }

    // Each cycle once, found by a depth-first walk, named from where the walk entered it.
    void cycles()
    {
        const int n = doc_.constructCount();
        std::vector<int> state(static_cast<std::size_t>(n), 0);  // 0 new, 1 on the path, 2 done
        std::vector<int> path;
        for (int start = 0; start < n; ++start)
            if (takesPart(start) && state[static_cast<std::size_t>(start)] == 0)
                walk(start, state, path);
    }

    void walk(int at, std::vector<int>& state, std::vector<int>& path)
    {
        state[static_cast<std::size_t>(at)] = 1;
        path.push_back(at);
        for (const ConstructLink& link : doc_.constructAt(at)->links) {
            const int to = link.target;
            if (!takesPart(to))
                continue;
            if (state[static_cast<std::size_t>(to)] == 1) {
                const auto first = std::find(path.begin(), path.end(), to);
                std::string text;
                for (auto p = first; p != path.end(); ++p)
                    text += quoted(labels_[static_cast<std::size_t>(*p)]) + " -> ";
                add(true, "The paths form a cycle: " + text + quoted(labels_[static_cast<std::size_t>(to)]) +
                              ". Remove or reverse one of its paths.");
            } else if (state[static_cast<std::size_t>(to)] == 0) {
                walk(to, state, path);
            }
        }
        path.pop_back();
        state[static_cast<std::size_t>(at)] = 2;
    }

    void duplicateLabels()
    {
        std::map<std::string, int> count;
        for (int i = 0; i < doc_.constructCount(); ++i)
            if (takesPart(i))
                ++count[labels_[static_cast<std::size_t>(i)]];
        for (int i = 0; i < doc_.constructCount(); ++i) {
            const std::string& label = labels_[static_cast<std::size_t>(i)];
            auto found = count.find(label);
            if (!takesPart(i) || found == count.end() || found->second < 2)
                continue;
            add(true, std::to_string(found->second) + " constructs are labelled " + quoted(label) +
                          ": the results could not tell them apart. Give each its own label.");
            count.erase(found);
        }
    }

    void blocks()
    {
        const bool severalConstructs =
            std::count_if(doc_.constructs().begin(), doc_.constructs().end(),
                          [](const Construct& c) { return !c.ghost; }) > 1;
        std::vector<bool> linked(static_cast<std::size_t>(doc_.constructCount()), false);
        for (int i = 0; i < doc_.constructCount(); ++i) {
            if (!takesPart(i))
                continue;
            for (const ConstructLink& link : doc_.constructAt(i)->links) {
                if (takesPart(link.target)) {
                    linked[static_cast<std::size_t>(i)] = true;
                    linked[static_cast<std::size_t>(link.target)] = true;
                }
            }
        }
        for (int i = 0; i < doc_.constructCount(); ++i) {
            if (!takesPart(i))
                continue;
            const std::string label = quoted(labels_[static_cast<std::size_t>(i)]);
            if (doc_.constructAt(i)->indicatorCount() == 0)
                add(true, "The construct " + label + " has no indicators. Assign indicators to it.");
            if (severalConstructs && !linked[static_cast<std::size_t>(i)])
                add(false, "The construct " + label + " has no paths to or from other constructs.");
        }
    }

    void missingIndicators()
    {
        if (doc_.rawShape().variables <= 0)
            return;
        for (int i = 0; i < doc_.constructCount(); ++i) {
            if (!takesPart(i))
                continue;
            for (const Indicator& indicator : doc_.constructAt(i)->indicators) {
                const IndicatorName* name = doc_.nameOf(indicator);
                if (name != nullptr && !name->found)
                    add(true, "The indicator " + quoted(name->name.str()) + " of " +
                                  quoted(labels_[static_cast<std::size_t>(i)]) +
                                  " is not in the linked raw data file.");
            }
        }
    }

    void sharedIndicators()
    {
        std::map<int, std::vector<int>> owners;  // name index: constructs, in model order
        for (int i = 0; i < doc_.constructCount(); ++i) {
            if (!takesPart(i))
                continue;
            for (const Indicator& indicator : doc_.constructAt(i)->indicators) {
                std::vector<int>& list = owners[indicator.nameIndex];
                if (std::find(list.begin(), list.end(), i) == list.end())
                    list.push_back(i);
            }
        }
        for (const auto& [nameIndex, list] : owners) {
            if (list.size() < 2)
                continue;
            const IndicatorName* name = doc_.nameAt(nameIndex);
            std::string blocks;
            for (std::size_t k = 0; k < list.size(); ++k)
                blocks += (k == 0 ? "" : k + 1 == list.size() ? " and " : ", ") +
                          quoted(labels_[static_cast<std::size_t>(list[k])]);
            add(false, "The indicator " + quoted(name != nullptr ? name->name.str() : std::string()) +
                           " is in the blocks of " + blocks + ".");
        }
    }

    const Document& doc_;
    std::vector<std::string> labels_;
    std::vector<ModelFault> faults_;
};

}  // namespace

std::vector<ModelFault> checkModel(const Document& document)
{
    return Checker(document).run();
}

bool hasErrors(const std::vector<ModelFault>& faults)
{
    return std::any_of(faults.begin(), faults.end(), [](const ModelFault& f) { return f.error; });
}

std::string faultText(const std::vector<ModelFault>& faults)
{
    std::string text;
    for (const ModelFault& fault : faults)
        text += (fault.error ? "Error: " : "Warning: ") + fault.message + "\n";
    return text;
}

}  // namespace kestrova
