#include "gui/options_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "model/document.h"
#include "model/linked_files.h"
#include "model/number_text.h"
#include "model/option_entries.h"
#include "model/settings_profile.h"

namespace kestrova::gui {

namespace {

// Longest entry of a plain integer field.
constexpr int kIntegerFieldLength = 11;

QString number(long long value)
{
    return QString::number(value);
}

std::string entryText(const QLineEdit& field)
{
    return field.text().toStdString();
}

// The real number VALUE as the dialogs show it: fixed point with DECIMALS decimals.
QString fixed(double value, int decimals)
{
    return fieldText(formatFixed(value, decimals < 0 ? 0 : decimals));
}

QComboBox* list(const QString& name, const std::vector<ListEntry>& entries, int current,
                QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    fillList(*box, entries, current);
    return box;
}

QCheckBox* checkBox(const QString& text, const QString& name, bool checked, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

// A read-only value of the information part, named NAME.
QLabel* infoValue(const QString& text, const QString& name, QWidget* parent)
{
    auto* value = new QLabel(text, parent);
    value->setObjectName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return value;
}

}  // namespace

// --- Run Options ------------------------------------------------------------------------

RunOptionsDialog::RunOptionsDialog(Document& document, QWidget* parent)
    : SettingsDialog(QStringLiteral("Run Options"), parent), document_(document)
{
    setObjectName(QStringLiteral("runOptions"));
    const RunSettings& s = document.settings;
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    auto addRow = [&](const QString& text, QWidget* field) {
        grid->addWidget(buddyLabel(text, field, this), row, 0);
        grid->addWidget(field, row++, 1, 1, 3);
    };

    dimensions_ = lineField(QStringLiteral("dimensions"), kIntegerFieldLength, this);
    dimensions_->setText(number(s.dimensions));
    addRow(QStringLiteral("&Number of Dimensions:"), dimensions_);
    weighting_ = list(QStringLiteral("innerWeighting"),
                      {{QStringLiteral("Path"), 1},
                       {QStringLiteral("Centroid"), 2},
                       {QStringLiteral("Factor"), 3}},
                      s.innerWeighting, this);
    addRow(QStringLiteral("Inner &Weighting:"), weighting_);
    metric_ = list(QStringLiteral("metric"),
                   {{QStringLiteral("Unit Variance, no location"), 1},
                    {QStringLiteral("Rescaling, no location"), 2},
                    {QStringLiteral("Rescaling, with locations"), 3},
                    {QStringLiteral("Original Scale, with locations"), 4},
                    {QStringLiteral("Scaling for binary data"), 5}},
                   s.metric, this);
    addRow(QStringLiteral("&Metric of Analyzed Data:"), metric_);
    accuracy_ = lineField(QStringLiteral("accuracy"), kIntegerFieldLength, this);
    accuracy_->setText(number(s.accuracy));
    addRow(QStringLiteral("&Stop Criterion Accuracy:"), accuracy_);
    iterations_ = lineField(QStringLiteral("iterations"), kIntegerFieldLength, this);
    iterations_->setText(number(s.maxIterations));
    addRow(QStringLiteral("&Iterations:"), iterations_);
    blindfold_ = list(QStringLiteral("blindfoldMeasure"),
                      {{QStringLiteral("No blindfolding Measures"), 0},
                       {QStringLiteral("Redundancy Measures"), 1},
                       {QStringLiteral("Communality Measures"), -1}},
                      s.blindfoldBlock, this);
    addRow(QStringLiteral("&Blindfold Measure:"), blindfold_);
    deflation_ = list(QStringLiteral("deflation"), deflationEntries(), s.deflation, this);
    addRow(QStringLiteral("&Deflation:"), deflation_);

    // Case selection: the kind or variable, the operator and the value on one row.
    caseSelection_ = new QComboBox(this);
    caseSelection_->setObjectName(QStringLiteral("caseSelection"));
    std::vector<ListEntry> cases = {{QStringLiteral("<None>"), kAcceptNone},
                                    {QStringLiteral("<Missing Values>"), kAcceptByMissingCount}};
    const bool byName = s.acceptanceType == kAcceptByNamedVariable;
    bool nameShown = false;
    for (int i = 0; i < document.nameCount(); ++i) {
        const std::string& name = document.nameAt(i)->name.str();
        int value = i;
        if (byName && !nameShown && name == document.acceptanceVariable.str()) {
            value = kAcceptByNamedVariable;  // kept as a selection by the stored name
            nameShown = true;
        }
        cases.push_back({fieldText(name), value});
    }
    fillList(*caseSelection_, cases, s.acceptanceType,
             byName ? fieldText(document.acceptanceVariable.str())
                    : QStringLiteral("<Variable %1>").arg(s.acceptanceType));
    operator_ = new QComboBox(this);
    operator_->setObjectName(QStringLiteral("acceptanceOperator"));
    operator_->setAccessibleName(QStringLiteral("Case selection operator"));
    fillList(*operator_, {{QStringLiteral("<"), '<'}, {QStringLiteral("="), '='},
                          {QStringLiteral(">"), '>'}},
             s.acceptanceOperator, QString(QChar::fromLatin1(s.acceptanceOperator)));
    acceptanceValue_ = lineField(QStringLiteral("acceptanceValue"),
                                 static_cast<int>(kAcceptanceValueLength), this);
    acceptanceValue_->setAccessibleName(QStringLiteral("Case selection value"));
    acceptanceValue_->setText(fixed(s.acceptanceValue, s.decimalPrecision));
    grid->addWidget(buddyLabel(QStringLiteral("&Case Selection:"), caseSelection_, this), row, 0);
    grid->addWidget(caseSelection_, row, 1);
    grid->addWidget(operator_, row, 2);
    grid->addWidget(acceptanceValue_, row++, 3);

    useMissing_ = checkBox(QStringLiteral("  &Use Missing Values:"),
                           QStringLiteral("useMissingValues"), s.useNullValues != 0, this);
    missingValue_ = lineField(QStringLiteral("missingValue"),
                              static_cast<int>(kMissingValueLength), this);
    missingValue_->setAccessibleName(QStringLiteral("Missing value"));
    missingValue_->setText(fixed(s.nullValue, s.decimalPrecision));
    grid->addWidget(useMissing_, row, 0);
    grid->addWidget(missingValue_, row++, 1);

    separateData_ = checkBox(QStringLiteral("Separate &Data file"), QStringLiteral("separateData"),
                             s.separateData != 0, this);
    appendData_ = checkBox(QStringLiteral("&Append Data"), QStringLiteral("appendData"),
                           s.appendToPlsDeck != 0, this);
    grid->addWidget(separateData_, row, 0);
    grid->addWidget(appendData_, row++, 1);

    // What the run works on, for reference.
    auto* info = new QGroupBox(this);
    auto* infoGrid = new QGridLayout(info);
    infoGrid->addWidget(new QLabel(QStringLiteral("Number of Cases:"), info), 0, 0);
    infoGrid->addWidget(
        infoValue(number(document.rawShape().cases), QStringLiteral("numberOfCases"), info), 0, 1);
    infoGrid->addWidget(new QLabel(QStringLiteral("Available Vars:"), info), 1, 0);
    infoGrid->addWidget(infoValue(number(document.rawShape().variables),
                                  QStringLiteral("availableVars"), info),
                        1, 1);
    infoGrid->addWidget(new QLabel(QStringLiteral("Constructs:"), info), 2, 0);
    infoGrid->addWidget(
        infoValue(number(document.constructCount()), QStringLiteral("constructs"), info), 2, 1);
    infoGrid->addWidget(new QLabel(QStringLiteral("Blindfold Construct:"), info), 3, 0);
    blindfoldConstruct_ = infoValue(QString(), QStringLiteral("blindfoldConstruct"), info);
    infoGrid->addWidget(blindfoldConstruct_, 3, 1);
    infoGrid->setColumnStretch(1, 1);
    connect(blindfold_, &QComboBox::currentIndexChanged, this,
            &RunOptionsDialog::showBlindfoldConstruct);
    showBlindfoldConstruct();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(info);
    layout->addWidget(makeButtons());
    keepCaptionWhole(*this, *layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void RunOptionsDialog::showBlindfoldConstruct()
{
    const Construct* construct = document_.constructAt(document_.settings.blindfoldConstruct);
    if (selectedValue(*blindfold_) != 0 && construct != nullptr) {
        QString label = fieldText(construct->label.str());
        label.replace(QLatin1String("\r\n"), QLatin1String(" "));
        blindfoldConstruct_->setText(label);
    } else {
        blindfoldConstruct_->setText(QStringLiteral("<No Blindfolding>"));
    }
}

void RunOptionsDialog::accept()
{
    RunSettings s = document_.settings;
    storeDimensions(s, entryText(*dimensions_));
    s.innerWeighting = static_cast<std::int16_t>(selectedValue(*weighting_));
    s.metric = static_cast<std::int16_t>(selectedValue(*metric_));
    storeHeld(s.accuracy, integerEntry(entryText(*accuracy_)), 1, kMaxAccuracy);
    storeHeld(s.maxIterations, integerEntry(entryText(*iterations_)), 1, kMaxIterationsLimit);
    storeBlindfoldMeasure(s, static_cast<std::int16_t>(selectedValue(*blindfold_)));
    s.deflation = static_cast<std::int16_t>(selectedValue(*deflation_));
    s.acceptanceType = static_cast<std::int16_t>(selectedValue(*caseSelection_));
    s.acceptanceOperator = static_cast<char>(selectedValue(*operator_));
    // A real value is read back only when it was edited, so that the rounding of its display
    // never changes it.
    if (acceptanceValue_->isModified())
        if (const auto value = realEntry(entryText(*acceptanceValue_), kAcceptanceValueLength))
            s.acceptanceValue = *value;
    s.useNullValues = useMissing_->isChecked() ? 1 : 0;
    if (missingValue_->isModified())
        if (const auto value = missingValueEntry(entryText(*missingValue_)))
            s.nullValue = *value;
    s.separateData = separateData_->isChecked() ? 1 : 0;
    s.appendToPlsDeck = appendData_->isChecked() ? 1 : 0;
    document_.setSettings(s);
    SettingsDialog::accept();
}

// --- Output Options ---------------------------------------------------------------------

OutputOptionsDialog::OutputOptionsDialog(Document& document, QWidget* parent)
    : SettingsDialog(QStringLiteral("Output Options"), parent), document_(document)
{
    setObjectName(QStringLiteral("outputOptions"));
    const RunSettings& s = document.settings;
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    auto addRow = [&](const QString& text, QWidget* field) {
        grid->addWidget(buddyLabel(text, field, this), row, 0, Qt::AlignTop);
        grid->addWidget(field, row++, 1);
    };

    title_ = lineField(QStringLiteral("title"), static_cast<int>(decltype(document.title)::capacity),
                       this);
    title_->setText(fieldText(document.title.str()));
    addRow(QStringLiteral("&Title:"), title_);
    description_ =
        new BoundedTextEdit(static_cast<int>(decltype(document.description)::capacity), this);
    description_->setObjectName(QStringLiteral("description"));
    description_->setModelText(document.description.str());
    description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 5 + 12);
    addRow(QStringLiteral("&Description:"), description_);
    results_ = list(QStringLiteral("finalResults"),
                    {{QStringLiteral("inner model"), 2},
                     {QStringLiteral("outer model"), 4},
                     {QStringLiteral("Theta, cov(eta,e)"), 5},
                     {QStringLiteral("Latent variable scores"), 6},
                     {QStringLiteral("data matrix"), 7}},
                    s.outputResults, this);
    addRow(QStringLiteral("&Final Results:"), results_);
    modelSpec_ = list(QStringLiteral("modelSpecs"),
                      {{QStringLiteral("terminal Style"), 2},
                       {QStringLiteral("Printer Style"), 5},
                       {QStringLiteral("Design(B), AM,SD, S"), 6},
                       {QStringLiteral("data"), 7},
                       {QStringLiteral("immediate output after reading"), 8}},
                      s.outputModelSpec, this);
    addRow(QStringLiteral("&Model Specs and Input:"), modelSpec_);
    cycle_ = list(QStringLiteral("eachIteration"),
                  {{QStringLiteral("change of stop criteria, d(CR)"), 2},
                   {QStringLiteral("+ vector of weights"), 3},
                   {QStringLiteral("d(CR) & latent var correlation"), 4},
                   {QStringLiteral("+ weights"), 5},
                   {QStringLiteral("+ loadings"), 6},
                   {QStringLiteral("+ squared multiple correlations & path coefficients"), 7}},
                  s.outputCycle, this);
    addRow(QStringLiteral("&Each Iteration:"), cycle_);
    blindfoldOutput_ =
        list(QStringLiteral("blindfoldingOutput"),
             {{QStringLiteral("relevance coefficient"), 1},
              {QStringLiteral("+ samples, variable, cases"), 2},
              {QStringLiteral("+ SD of estimates"), 3},
              {QStringLiteral("latent variable correlation"), 4},
              {QStringLiteral("+ weights"), 5},
              {QStringLiteral("+ loadings"), 6},
              {QStringLiteral("+ squared multiple correlations & path coefficients"), 7}},
             s.blindfoldOutput, this);
    addRow(QStringLiteral("&Blindfolding Output:"), blindfoldOutput_);
    decimals_ = lineField(QStringLiteral("decimalPlaces"), kIntegerFieldLength, this);
    decimals_->setText(number(s.decimalPrecision));
    addRow(QStringLiteral("Output Value Decimal Places:"), decimals_);
    width_ = lineField(QStringLiteral("fieldWidth"), kIntegerFieldLength, this);
    width_->setText(number(s.outputFieldWidth));
    addRow(QStringLiteral("Output Value Field Width:"), width_);
    signCorrection_ = checkBox(QStringLiteral("Sign Correction"), QStringLiteral("signCorrection"),
                               (s.resamplingFlags & kSignCorrection) != 0, this);
    grid->addWidget(signCorrection_, row++, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(makeButtons());
    keepCaptionWhole(*this, *layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void OutputOptionsDialog::accept()
{
    RunSettings s = document_.settings;
    s.outputResults = static_cast<std::int16_t>(selectedValue(*results_));
    s.outputModelSpec = static_cast<std::int16_t>(selectedValue(*modelSpec_));
    s.outputCycle = static_cast<std::int16_t>(selectedValue(*cycle_));
    s.blindfoldOutput = static_cast<std::int16_t>(selectedValue(*blindfoldOutput_));
    storeDataFormat(s, entryText(*decimals_), entryText(*width_));
    s.resamplingFlags = withSignCorrection(s.resamplingFlags, signCorrection_->isChecked());
    {
        EditGroup group(document_);
        document_.setTitle(storedText(title_->text()));
        document_.setDescription(description_->modelText());
        document_.setSettings(s);
    }
    SettingsDialog::accept();
}

// --- Resampling Options -----------------------------------------------------------------

ResamplingOptionsDialog::ResamplingOptionsDialog(Document& document, Preferences& preferences,
                                                 Browse browse, QWidget* parent)
    : SettingsDialog(QStringLiteral("Resampling Options"), parent), document_(document),
      preferences_(preferences), browse_(std::move(browse))
{
    setObjectName(QStringLiteral("resamplingOptions"));
    const RunSettings& s = document.settings;
    const int length = static_cast<int>(kWholeNumberLength);
    jackknife_ = lineField(QStringLiteral("jackknifeNumber"), length, this);
    jackknife_->setText(number(s.jackknifeNumber));
    samples_ = lineField(QStringLiteral("numberOfSamples"), length, this);
    samples_->setText(number(s.bootstrapDecks));
    cases_ = lineField(QStringLiteral("casesPerSample"), length, this);
    cases_->setText(number(s.bootstrapCases));

    auto* jackknife = new QGroupBox(QStringLiteral("Jackknife"), this);
    auto* jackknifeGrid = new QGridLayout(jackknife);
    jackknifeGrid->addWidget(buddyLabel(QStringLiteral("Jackknife no.:"), jackknife_, jackknife), 0, 0);
    jackknifeGrid->addWidget(jackknife_, 0, 1);

    auto* bootstrap = new QGroupBox(QStringLiteral("Bootstrap"), this);
    auto* bootstrapGrid = new QGridLayout(bootstrap);
    bootstrapGrid->addWidget(buddyLabel(QStringLiteral("Number of Samples:"), samples_, bootstrap), 0, 0);
    bootstrapGrid->addWidget(samples_, 0, 1);
    bootstrapGrid->addWidget(buddyLabel(QStringLiteral("Cases Per Sample:"), cases_, bootstrap), 1, 0);
    bootstrapGrid->addWidget(cases_, 1, 1);
    // Samples from a file replace the drawn ones; their number is the number of lines.
    drawsFile_ = lineField(QStringLiteral("drawsFile"), static_cast<int>(kMaxPath), bootstrap);
    drawsFile_->setText(fieldText(preferences.bootstrapDrawsFile));
    drawsFile_->setPlaceholderText(QStringLiteral("none: samples are drawn"));
    drawsFile_->setMinimumWidth(drawsFile_->fontMetrics().averageCharWidth() * 32);
    drawsFile_->setToolTip(QStringLiteral(
        "A text file with one sample a line: the case numbers of the sample, separated by "
        "blanks. Its lines are the samples, however many are asked for above. A relative "
        "name is taken from the graph file's folder."));
    auto* browseDraws = new QPushButton(QStringLiteral("B&rowse..."), bootstrap);
    browseDraws->setObjectName(QStringLiteral("browseDrawsFile"));
    browseDraws->setAutoDefault(false);
    connect(browseDraws, &QPushButton::clicked, this, [this] {
        const std::string chosen = browse_ ? browse_(storedText(drawsFile_->text())) : std::string();
        if (!chosen.empty())
            drawsFile_->setText(fieldText(chosen));
    });
    auto* drawsRow = new QHBoxLayout;
    drawsRow->addWidget(drawsFile_, 1);
    drawsRow->addWidget(browseDraws);
    bootstrapGrid->addWidget(buddyLabel(QStringLiteral("&Draws File:"), drawsFile_, bootstrap), 2, 0);
    bootstrapGrid->addLayout(drawsRow, 2, 1);

    auto* signs = new QGroupBox(QStringLiteral("Sign Changes"), this);
    auto* signLayout = new QVBoxLayout(signs);
    const std::pair<const char*, std::uint32_t> boxes[] = {
        {"No change", kPreprocessNormal},
        {"Individual Sign Changes", kPreprocessInd},
        {"Construct Level Changes", kPreprocessCst},
        {"Report Changes in File", kPreprocessReport},
        {"Output Raw Results (raw.out)", kOutputRawData},
    };
    const char* names[] = {"noChange", "individualSignChanges", "constructLevelChanges",
                           "reportChanges", "outputRawResults"};
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        QCheckBox* box = checkBox(QString::fromLatin1(boxes[i].first),
                                  QString::fromLatin1(names[i]),
                                  (s.resamplingFlags & boxes[i].second) != 0, signs);
        // The raw results are not a sign change: they stand apart below the others.
        if (boxes[i].second == kOutputRawData)
            signLayout->addSpacing(6);
        signLayout->addWidget(box);
        flags_.emplace_back(box, boxes[i].second);
    }

    auto* random = new QGroupBox(QStringLiteral("Random Numbers"), this);
    auto* randomGrid = new QGridLayout(random);
    seed_ = lineField(QStringLiteral("seed"), length, random);
    seed_->setText(number(s.randomSeed));
    freezeSeed_ = checkBox(QStringLiteral("Freeze Seed"), QStringLiteral("freezeSeed"),
                           s.freezeRandomSeed != 0, random);
    randomGrid->addWidget(buddyLabel(QStringLiteral("Seed:"), seed_, random), 0, 0);
    randomGrid->addWidget(seed_, 0, 1);
    randomGrid->addWidget(freezeSeed_, 1, 1);

    // KEEP_RESAMPLING_DECK, a preference of the program rather than of the document.
    auto* deckFile = new QGroupBox(QStringLiteral("Deck File"), this);
    auto* deckGrid = new QGridLayout(deckFile);
    keepDeck_ = list(QStringLiteral("keepResamplingDeck"),
                     {{QStringLiteral("Auto (under 1 GB and half the free space)"),
                       static_cast<int>(KeepDeck::Auto)},
                      {QStringLiteral("Yes"), static_cast<int>(KeepDeck::Yes)},
                      {QStringLiteral("No (straight to the engine)"),
                       static_cast<int>(KeepDeck::No)}},
                     static_cast<int>(preferences.keepResamplingDeck), deckFile);
    deckGrid->addWidget(buddyLabel(QStringLiteral("&Keep Deck:"), keepDeck_, deckFile), 0, 0);
    deckGrid->addWidget(keepDeck_, 0, 1);

    // The fields of the four groups line up.
    int labelWidth = 0;
    for (QGridLayout* grid : {jackknifeGrid, bootstrapGrid, randomGrid, deckGrid})
        for (int row = 0; row < grid->rowCount(); ++row)
            if (const QLayoutItem* item = grid->itemAtPosition(row, 0); item && item->widget())
                labelWidth = std::max(labelWidth, item->widget()->sizeHint().width());
    for (QGridLayout* grid : {jackknifeGrid, bootstrapGrid, randomGrid, deckGrid})
        grid->setColumnMinimumWidth(0, labelWidth);

    auto* left = new QVBoxLayout;
    left->addWidget(jackknife);
    left->addWidget(bootstrap);
    left->addWidget(random);
    left->addWidget(deckFile);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(signs, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(makeButtons());
    keepCaptionWhole(*this, *layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ResamplingOptionsDialog::accept()
{
    RunSettings s = document_.settings;
    storeHeld(s.jackknifeNumber, wholeNumberEntry(entryText(*jackknife_)), 0, INT32_MAX);
    storeHeld(s.bootstrapDecks, wholeNumberEntry(entryText(*samples_)), 0, kMaxBootstrapDecks);
    storeHeld(s.bootstrapCases, wholeNumberEntry(entryText(*cases_)), 0, kMaxBootstrapCases);
    storeHeld(s.randomSeed, wholeNumberEntry(entryText(*seed_)), 0, UINT32_MAX);
    s.freezeRandomSeed = freezeSeed_->isChecked() ? 1 : 0;
    std::uint32_t checked = 0;
    for (const auto& [box, bit] : flags_)
        if (box->isChecked())
            checked |= bit;
    s.resamplingFlags = withResamplingOptions(s.resamplingFlags, checked);
    document_.setSettings(s);
    preferences_.bootstrapDrawsFile = storedText(drawsFile_->text().trimmed());
    preferences_.keepResamplingDeck = static_cast<KeepDeck>(selectedValue(*keepDeck_));
    SettingsDialog::accept();
}

// --- Memory -----------------------------------------------------------------------------

MemoryDialog::MemoryDialog(Preferences& preferences, QWidget* parent)
    : SettingsDialog(QStringLiteral("Deck Processing Memory parameters"), parent),
      preferences_(preferences)
{
    setObjectName(QStringLiteral("memoryParameters"));
    const int length = static_cast<int>(kWholeNumberLength);
    real_ = lineField(QStringLiteral("realMemory"), length, this);
    real_->setText(number(preferences.memoryReal));
    integer_ = lineField(QStringLiteral("integerMemory"), length, this);
    integer_->setText(number(preferences.memoryInteger));
    character_ = lineField(QStringLiteral("characterMemory"), length, this);
    character_->setText(number(preferences.memoryCharacter));
    threads_ = lineField(QStringLiteral("resamplingThreads"), length, this);
    threads_->setText(number(preferences.threads));
    auto* grid = new QGridLayout;
    grid->addWidget(buddyLabel(QStringLiteral("Real Number Memory"), real_, this), 0, 0);
    grid->addWidget(real_, 0, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Integer Memory"), integer_, this), 1, 0);
    grid->addWidget(integer_, 1, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Character Memory"), character_, this), 2, 0);
    grid->addWidget(character_, 2, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Resampling &Threads (0: every core)"), threads_, this),
                    3, 0);
    grid->addWidget(threads_, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(makeButtons());
    keepCaptionWhole(*this, *layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MemoryDialog::accept()
{
    storeHeld(preferences_.memoryReal, wholeNumberEntry(entryText(*real_)), 1, INT32_MAX);
    storeHeld(preferences_.memoryInteger, wholeNumberEntry(entryText(*integer_)), 1, INT32_MAX);
    storeHeld(preferences_.memoryCharacter, wholeNumberEntry(entryText(*character_)), 1,
              INT32_MAX);
    storeHeld(preferences_.threads, wholeNumberEntry(entryText(*threads_)), 0, kMaxThreadSetting);
    SettingsDialog::accept();
}

// --- Kelvo's Options --------------------------------------------------------------------

KelvoOptionsDialog::KelvoOptionsDialog(Document& document, QWidget* parent)
    : SettingsDialog(QStringLiteral("Kelvo Special Features"), parent), document_(document)
{
    setObjectName(QStringLiteral("kelvoOptions"));
    auto* files = new QGroupBox(this);
    auto* grid = new QGridLayout(files);
    const struct {
        const char* text;
        const char* name;
        const char* file;
        std::uint32_t bit;
    } boxes[] = {
        {"User Supplied Data File", "userSuppliedDataFile", "", kUserSuppliedDatFile},
        {"Output New LST File Format", "newLstOutput", "(newlst.txt)", kNewLstOutput},
        {"Output Cross Loadings", "crossLoadings", "(crosslds.txt)", kOutputCrossloadings},
    };
    int row = 0;
    for (const auto& b : boxes) {
        QCheckBox* box = checkBox(QString::fromLatin1(b.text), QString::fromLatin1(b.name),
                                  (document.kelvoOptions & b.bit) != 0, files);
        grid->addWidget(box, row, 0);
        if (*b.file != '\0')
            grid->addWidget(new QLabel(QString::fromLatin1(b.file), files), row, 1);
        ++row;
        options_.emplace_back(box, b.bit);
    }
    grid->setColumnStretch(1, 1);
    showHelp_ = checkBox(QStringLiteral("Show Help File on \"OK\""), QStringLiteral("showHelpOnOk"),
                         false, this);

    auto* multigroup = new QGroupBox(QStringLiteral("Multigroup"), this);
    auto* multigroupRow = new QHBoxLayout(multigroup);
    auto* execute = new QPushButton(QStringLiteral("Execute Multigroup"), multigroup);
    execute->setObjectName(QStringLiteral("executeMultigroup"));
    execute->setAutoDefault(false);
    auto* parameters = new QPushButton(QStringLiteral("Enter Parameters"), multigroup);
    parameters->setObjectName(QStringLiteral("enterParameters"));
    parameters->setAutoDefault(false);
    multigroupRow->addWidget(execute);
    multigroupRow->addWidget(parameters);
    multigroupRow->addStretch(1);
    connect(execute, &QPushButton::clicked, this, [this] {
        reject();
        emit executeMultigroupRequested();
    });
    connect(parameters, &QPushButton::clicked, this, [this] {
        reject();
        emit enterParametersRequested();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files);
    layout->addWidget(showHelp_);
    layout->addWidget(multigroup);
    layout->addWidget(makeButtons());
    keepCaptionWhole(*this, *layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void KelvoOptionsDialog::accept()
{
    std::uint32_t options = document_.kelvoOptions;
    for (const auto& [box, bit] : options_)
        options = box->isChecked() ? (options | bit) : (options & ~bit);
    document_.setKelvoOptions(options);
    const bool showHelp = showHelp_->isChecked();
    SettingsDialog::accept();
    if (showHelp)
        emit helpCheckRequested();
}

}  // namespace kestrova::gui
