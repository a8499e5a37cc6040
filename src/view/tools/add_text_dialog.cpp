/*
 * Lets the user type and format banner text and reports each change to a preview callback. The
 * controls fall into two groups: character formats are merged into the text box through
 * ApplyFormat, while banner-wide choices are stored in choice_. Both routes end in Rerender, which
 * reads the runs from the document and passes them on with choice_. In the other direction
 * ShowCaretFormat copies the format at the caret into the controls, with signals blocked so that
 * showing a value does not apply it. BannerNumber ties an edit field, a spin box and an optional
 * slider to one value.
 */
#include "view/tools/add_text_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "controls/range_edit.h"
#include "platform/banner/banner_runs.h"
#include "view/tools/fill_banner_dialog.h"

namespace mirabel {

namespace {

constexpr int kIdLine = 1101;
constexpr int kIdBaseline = 1102;
constexpr int kIdCharacter = 1103;
constexpr int kIdTransparent = 1104;
const QString kStartFace = QStringLiteral("Arial");
constexpr int kStartSize = 24;
// Bounds both the size box's validator and the clamp applied before a size reaches the text.
constexpr int kMaxSize = 500;

// Three bars of different lengths, lined up at one side (or, for vertical text, columns lined
// up at the top, middle or bottom).
QIcon AlignIcon(BannerAlign align, bool vertical) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const int lengths[3] = {14, 8, 11};
    for (int i = 0; i < 3; ++i) {
        const int len = lengths[i];
        // With a length of 8 the bar starts at 1 for left, at 15 - 8 = 7 for right and at (16 - 8)
        // / 2 = 4 for centre. In vertical mode the same number is the distance from the top, and
        // the columns go from right to left.
        const int start = align == BannerAlign::Left    ? 1
                          : align == BannerAlign::Right ? 15 - len
                                                        : (16 - len) / 2;
        if (vertical)
            p.fillRect(12 - i * 5, start, 2, len, Qt::black);
        else
            p.fillRect(start, 2 + i * 5, len, 2, Qt::black);
    }
    p.end();
    return QIcon(pixmap);
}

// The style function changes the button's own font, so the letter shows its effect. It is a plain
// function pointer, so only a lambda without captures can be passed.
QToolButton* StyleButton(QWidget* parent, const QString& letter, const QString& tip,
                         void (*style)(QFont&)) {
    auto* b = new QToolButton(parent);
    b->setCheckable(true);
    b->setText(letter);
    b->setToolTip(tip);
    QFont f = b->font();
    style(f);
    b->setFont(f);
    return b;
}

Qt::Alignment TextAlignment(BannerAlign align) {
    switch (align) {
        case BannerAlign::Right:
            return Qt::AlignRight;
        case BannerAlign::Centre:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
    }
}

}  // namespace

// A sliderStep of 0 means no slider, and slider_ then has to be tested before use. The handlers
// hold this, so the object must stay at its address as long as its widgets can send signals.
BannerNumber::BannerNumber(QWidget* parent, int id, int minimum, int maximum, int value,
                           int sliderStep)
    : value_(value) {
    field_ = MakeRangeField(parent, id, minimum, maximum, value);
    if (sliderStep > 0) {
        slider_ = new QSlider(Qt::Horizontal, parent);
        slider_->setRange(minimum, maximum);
        slider_->setTickPosition(QSlider::TicksBelow);
        slider_->setTickInterval(sliderStep);
        slider_->setPageStep(sliderStep);
        slider_->setSingleStep(1);
        slider_->setValue(value);
        // While the thumb is held, the field and value_ follow but changed_ is not called: a drag
        // from 10 to 40 reports 40 once, on release. Key presses and clicks in the groove change
        // the value with the thumb up and report at once.
        QObject::connect(slider_, &QSlider::valueChanged, slider_, [this](int v) {
            SetFieldValue(field_, v);
            value_ = v;
            // A drag reports once the thumb is released.
            if (!slider_->isSliderDown() && changed_) changed_(v);
        });
        QObject::connect(slider_, &QSlider::sliderReleased, slider_, [this] {
            if (changed_) changed_(value_);
        });
    }
    QObject::connect(field_.spin, qOverload<int>(&QSpinBox::valueChanged), field_.spin,
                     [this](int v) {
                         SetFieldValue(field_, v);
                         if (slider_) {
                             // Without the blocker the slider's own handler would report the
                             // value, and Report would do so a second time.
                             const QSignalBlocker block(slider_);
                             slider_->setValue(v);
                         }
                         Report(v);
                     });
    QObject::connect(field_.edit, &CRangeEdit::valueReported, field_.edit, [this](int, int v) {
        SetFieldValue(field_, v);
        Report(v);
    });
}

// Displays a value that comes from outside, such as the format at the caret. The slider is blocked
// because its handler would call changed_ and write the value back into the text.
void BannerNumber::Show(int value) {
    value_ = value;
    SetFieldValue(field_, value);
    if (slider_) {
        const QSignalBlocker block(slider_);
        slider_->setValue(value);
    }
}

// The value is stored before the callback runs, so the callback already finds the new state.
// Without a callback only the value is kept.
void BannerNumber::Report(int value) {
    value_ = value;
    if (changed_) changed_(value);
}

// Builds the widgets first, then the layout, then the starting state, and connects the handlers
// last, so that filling the controls does not apply formats. SetAlign runs during construction as
// well; its Rerender does nothing until a preview callback is set.
CAddTextDialog::CAddTextDialog(const BannerChoice& choice, QWidget* parent)
    : QDialog(parent), choice_(choice) {
    setWindowTitle(QStringLiteral("Add Text"));

    font_ = new QFontComboBox(this);
    font_->setObjectName(QStringLiteral("font"));
    // A list to choose from: typing a face's first letters picks it.
    font_->setEditable(false);
    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("size"));
    size_->setEditable(true);
    size_->setValidator(new QIntValidator(1, kMaxSize, size_));
    size_->setInsertPolicy(QComboBox::NoInsert);
    bold_ = StyleButton(this, QStringLiteral("B"), QStringLiteral("Bold"),
                        [](QFont& f) { f.setBold(true); });
    italic_ = StyleButton(this, QStringLiteral("I"), QStringLiteral("Italic"),
                          [](QFont& f) { f.setItalic(true); });
    outline_ = StyleButton(this, QStringLiteral("O"), QStringLiteral("Outline"), [](QFont&) {});

    auto* alignGroup = new QButtonGroup(this);
    // Exactly one alignment stays checked: checking a button releases the other two, and clicking
    // the checked one does not release it.
    alignGroup->setExclusive(true);
    left_ = new QToolButton(this);
    centre_ = new QToolButton(this);
    right_ = new QToolButton(this);
    const struct {
        QToolButton* button;
        const char* tip;
    } aligns[] = {{left_, "Align left"}, {centre_, "Centre"}, {right_, "Align right"}};
    for (const auto& a : aligns) {
        a.button->setCheckable(true);
        a.button->setToolTip(QString::fromLatin1(a.tip));
        alignGroup->addButton(a.button);
    }

    vertical_ = new QCheckBox(QStringLiteral("Vertical"), this);
    vertical_->setChecked(choice_.vertical);
    smooth_ = new QCheckBox(QStringLiteral("Smooth Edge"), this);
    smooth_->setChecked(choice_.smooth);
    fill_ = new QPushButton(QStringLiteral("Fill..."), this);

    // Line and transparency start from the given choice. Baseline and character spacing belong to
    // single characters, not to the banner, so they start at 0 and later follow the caret.
    line_ = std::make_unique<BannerNumber>(this, kIdLine, 0, 100, choice_.line, 10);
    baseline_ = std::make_unique<BannerNumber>(this, kIdBaseline, -100, 100, 0, 20);
    character_ = std::make_unique<BannerNumber>(this, kIdCharacter, 0, 100, 0, 10);
    transparent_ =
        std::make_unique<BannerNumber>(this, kIdTransparent, 0, 255, choice_.transparency, 0);

    text_ = new QTextEdit(this);
    text_->setObjectName(QStringLiteral("text"));
    text_->setAcceptRichText(true);
    // Each paragraph is one banner line: the box does not wrap lines of its own, and aligns
    // them within its width as the banner aligns them within the widest.
    text_->setLineWrapMode(QTextEdit::WidgetWidth);
    text_->setWordWrapMode(QTextOption::NoWrap);
    text_->document()->setDefaultFont(QFont(kStartFace, kStartSize));
    TextRun start;
    start.face = kStartFace;
    start.size = kStartSize;
    QTextCharFormat startFormat;
    ApplyRunFormat(startFormat, start);
    // Text typed into the empty box takes this format.
    text_->setCurrentCharFormat(startFormat);
    text_->setMinimumSize(420, 160);

    // Layout: font row, style row, the numbers, the box, the buttons.
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(QStringLiteral("Font:"), this));
    fontRow->addWidget(font_, 1);
    fontRow->addWidget(new QLabel(QStringLiteral("Size:"), this));
    fontRow->addWidget(size_);
    fontRow->addSpacing(8);
    for (QToolButton* b : {bold_, italic_, outline_}) fontRow->addWidget(b);
    fontRow->addSpacing(8);
    for (QToolButton* b : {left_, centre_, right_}) fontRow->addWidget(b);

    auto* numbers = new QGridLayout;
    const struct {
        const char* label;
        BannerNumber* field;
    } rows[] = {{"Line:", line_.get()},
                {"Baseline:", baseline_.get()},
                {"Character:", character_.get()},
                {"Transparent:", transparent_.get()}};
    int r = 0;
    for (const auto& row : rows) {
        numbers->addWidget(new QLabel(QString::fromLatin1(row.label), this), r, 0);
        numbers->addWidget(row.field->edit(), r, 1);
        numbers->addWidget(row.field->spin(), r, 2);
        // The transparency row has no slider, so its last column stays empty.
        if (row.field->slider()) numbers->addWidget(row.field->slider(), r, 3);
        ++r;
    }
    auto* checks = new QVBoxLayout;
    checks->addWidget(vertical_);
    checks->addWidget(smooth_);
    checks->addWidget(fill_);
    checks->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addLayout(numbers, 1);
    middle->addLayout(checks);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fontRow);
    layout->addLayout(middle);
    layout->addWidget(text_, 1);
    layout->addWidget(buttons);

    {
        const QSignalBlocker block(font_);
        font_->setCurrentFont(QFont(kStartFace));
    }
    // The size list depends on the face, so the font has to be set first.
    FillSizes(font_->currentFont().family(), kStartSize);
    DrawAlignIcons();
    SetAlign(choice_.align);

    // Character formats of the selection.
    connect(font_, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        // The size must be read before FillSizes clears the list. Text that is no positive number
        // falls back to the start size.
        const int keep = size_->currentText().toInt();
        FillSizes(f.family(), keep > 0 ? keep : kStartSize);
        QTextCharFormat format;
        format.setFontFamilies({f.family()});
        // Read again after the refill, since FillSizes may have replaced the size with one the new
        // face offers.
        format.setFontPointSize(size_->currentText().toInt());
        ApplyFormat(format);
    });
    auto applySize = [this](const QString& text) {
        // Text that is not a number converts to 0 and is ignored. Larger values are capped, so 600
        // becomes 500.
        if (text.toInt() <= 0) return;
        QTextCharFormat format;
        format.setFontPointSize(std::clamp(text.toInt(), 1, kMaxSize));
        ApplyFormat(format);
    };
    // A size picked from the list, or typed (the list need not hold it) and confirmed.
    connect(size_, &QComboBox::textActivated, this, applySize);
    connect(size_->lineEdit(), &QLineEdit::returnPressed, this,
            [this, applySize] { applySize(size_->currentText()); });
    // The toggled signal also fires when code changes the button, which is why ShowCaretFormat
    // blocks it.
    connect(bold_, &QToolButton::toggled, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        ApplyFormat(format);
    });
    connect(italic_, &QToolButton::toggled, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        ApplyFormat(format);
    });
    connect(outline_, &QToolButton::toggled, this, [this](bool on) {
        QTextCharFormat format;
        // Merging only replaces properties that are present, so switching the outline off needs an
        // explicit empty pen; a format without the property would leave the old outline in place.
        format.setTextOutline(on ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
        ApplyFormat(format);
    });
    baseline_->OnChange([this](int v) {
        QTextCharFormat format;
        // The shift is stored as a property of the character format, so it can differ from
        // character to character and merges like the other formats.
        format.setProperty(kBaselineShiftProperty, v);
        ApplyFormat(format);
    });
    character_->OnChange([this](int v) {
        QTextCharFormat format;
        // Qt reads letter spacing as a percentage unless told otherwise; the absolute type makes a
        // value of 3 mean three pixels of extra space.
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(v);
        ApplyFormat(format);
    });

    // Banner choices.
    connect(left_, &QToolButton::clicked, this, [this] { SetAlign(BannerAlign::Left); });
    connect(centre_, &QToolButton::clicked, this, [this] { SetAlign(BannerAlign::Centre); });
    connect(right_, &QToolButton::clicked, this, [this] { SetAlign(BannerAlign::Right); });
    // The alignment icons depend on the direction, so they are redrawn with it.
    connect(vertical_, &QCheckBox::toggled, this, [this](bool on) {
        choice_.vertical = on;
        DrawAlignIcons();
        Rerender();
    });
    connect(smooth_, &QCheckBox::toggled, this, [this](bool on) {
        choice_.smooth = on;
        Rerender();
    });
    line_->OnChange([this](int v) {
        choice_.line = v;
        Rerender();
    });
    transparent_->OnChange([this](int v) {
        choice_.transparency = v;
        Rerender();
    });
    connect(fill_, &QPushButton::clicked, this, &CAddTextDialog::ChooseFill);

    connect(text_, &QTextEdit::textChanged, this, [this] {
        // Merging a format also sends textChanged. The flag skips those signals, and the method
        // that set it renders once when it is done.
        if (!applying_) Rerender();
    });
    connect(text_, &QTextEdit::currentCharFormatChanged, this, [this] { ShowCaretFormat(); });
    caretTimer_.setInterval(500);
    connect(&caretTimer_, &QTimer::timeout, this, [this] {
        // The focus test keeps the timer from overwriting a size or number that is being typed in
        // another field.
        if (text_->hasFocus()) ShowCaretFormat();
    });
    caretTimer_.start();
    text_->setFocus();
}

CAddTextDialog::~CAddTextDialog() = default;

// Receives only keys that the focused widget left unhandled. Other keys, such as Escape, which
// rejects the dialog, go on to QDialog.
void CAddTextDialog::keyPressEvent(QKeyEvent* event) {
    // Return confirms a size typed into its list and starts a new line in the text box; it
    // never closes the dialog (OK does).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Any value other than Right or Centre gives the left button, matching the default in
// TextAlignment.
QToolButton* CAddTextDialog::alignButton(BannerAlign align) const {
    return align == BannerAlign::Right ? right_ : align == BannerAlign::Centre ? centre_ : left_;
}

BannerChoice CAddTextDialog::choice() const { return choice_; }

// Reads the document anew on each call, so the result always matches the text at that moment.
std::vector<TextRun> CAddTextDialog::runs() const { return BannerRuns(*text_->document()); }

// Changes the selected text or, without a selection, the format of what is typed next. Only the
// properties set in the format change. The merge can also make the box report a new current
// format, which runs ShowCaretFormat; the blockers there stop that from leading back here.
void CAddTextDialog::ApplyFormat(const QTextCharFormat& format) {
    applying_ = true;
    text_->mergeCurrentCharFormat(format);
    applying_ = false;
    Rerender();
}

void CAddTextDialog::SetAlign(BannerAlign align) {
    choice_.align = align;
    alignButton(align)->setChecked(true);
    // The box's paragraphs take the same alignment, the ones typed later too.
    applying_ = true;
    // A separate cursor selects the whole document, so the user's own caret and selection stay as
    // they are.
    QTextCursor all(text_->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(TextAlignment(align));
    all.mergeBlockFormat(block);
    // The option is copied, changed and set back so that its other settings, such as the wrap
    // mode, are kept.
    QTextOption option = text_->document()->defaultTextOption();
    option.setAlignment(TextAlignment(align));
    text_->document()->setDefaultTextOption(option);
    applying_ = false;
    Rerender();
}

void CAddTextDialog::DrawAlignIcons() {
    const bool v = vertical_->isChecked();
    left_->setIcon(AlignIcon(BannerAlign::Left, v));
    centre_->setIcon(AlignIcon(BannerAlign::Centre, v));
    right_->setIcon(AlignIcon(BannerAlign::Right, v));
}

// Refills the size list for a face, using the standard sizes when the face reports none. It then
// shows keep if the list has it, and otherwise the nearest size. With 24 and 28 in the list, 25
// gives 24; a tie such as 26 also gives 24, because only a strictly smaller distance replaces the
// earlier entry.
void CAddTextDialog::FillSizes(const QString& face, int keep) {
    QList<int> sizes = QFontDatabase::pointSizes(face);
    if (sizes.isEmpty()) sizes = QFontDatabase::standardSizes();
    const QSignalBlocker block(size_);
    size_->clear();
    int nearest = sizes.first();
    for (int s : sizes) {
        size_->addItem(QString::number(s));
        if (std::abs(s - keep) < std::abs(nearest - keep)) nearest = s;
    }
    // A size typed by hand that the list does not hold stays as it is.
    size_->setCurrentText(QString::number(sizes.contains(keep) ? keep : nearest));
}

// Runs when the current format changes and on each timer tick while the text box has focus. Each
// control is set under a blocker or through BannerNumber::Show.
void CAddTextDialog::ShowCaretFormat() {
    const TextRun run = RunFormat(text_->currentCharFormat(), text_->document()->defaultFont());
    {
        // An unblocked change would run the font handler, which would refill the sizes and apply
        // the caret's face to the whole selection.
        const QSignalBlocker block(font_);
        font_->setCurrentFont(QFont(run.face));
    }
    {
        const QSignalBlocker block(size_);
        size_->setCurrentText(QString::number(run.size));
    }
    for (auto [button, on] : {std::pair{bold_, run.bold}, std::pair{italic_, run.italic},
                              std::pair{outline_, run.outline}}) {
        const QSignalBlocker block(button);
        button->setChecked(on);
    }
    baseline_->Show(run.shift);
    character_->Show(run.spacing);
}

// The dialog works on a copy of the four fill values, so cancelling leaves choice_ untouched and
// renders nothing.
void CAddTextDialog::ChooseFill() {
    BannerFill fill{choice_.fillMode, choice_.singleColor, choice_.gradient1, choice_.gradient2};
    CFillBannerDialog dialog(fill, this);
    if (dialog.exec() != QDialog::Accepted) return;
    fill = dialog.fill();
    choice_.fillMode = fill.mode;
    choice_.singleColor = fill.single;
    choice_.gradient1 = fill.start;
    choice_.gradient2 = fill.end;
    Rerender();
}

// Returns before collecting the runs when nobody listens. The callback gets a null pointer for
// empty text; otherwise the pointer refers to a local vector that ends with this call, so a
// receiver that needs the runs later has to copy them.
void CAddTextDialog::Rerender() {
    if (!preview_) return;
    const std::vector<TextRun> r = runs();
    preview_(RunsAreEmpty(r) ? nullptr : &r, choice_);
}

}  // namespace mirabel
