/*
 * Builds a modal window of fixed size holding a picture, a title with its version, a multi-line
 * description, three text labels and one button that leaves the dialog. The constructor sets up
 * the frame and look, and builds the controls at once only for AtCreation; until BuildControls has
 * run, the control pointers stay null and FocusOnOpening has no field to return. A click passes
 * through platform::Guard to SpeedButton1Click, which leaves through LeaveBy.
 */
#include "app/Unit3.h"

#include "platform/core/ErrorBox.h"
#include "platform/toolkit/Colors.h"
#include "platform/toolkit/DialogLayout.h"
#include "platform/toolkit/Fonts.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

TAboutBox* AboutBox = nullptr;

namespace {

void makeRed(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(PlainColorToRgb(clRed)));
    label->setPalette(palette);
}

// QT_TRANSLATE_NOOP only marks the text for translation; the lookup is the tr call in
// BuildControls. The context must stay TAboutBox, and a change to any character, trailing spaces
// included, makes existing translations miss.
const char* const description =
    QT_TRANSLATE_NOOP("TAboutBox", "Velmora - абсолютно бесполезная \n"
                                   "программа, написаная мной для чисто \n"
                                   "эстетического удовольствия. Программа не \n"
                                   "умеет ничего кроме как показывать время. \n"
                                   "По мне, дык очень удобно визуально видеть \n"
                                   "\"который час\" вместо разглядывания \n"
                                   "чего-то там в tray.");

} // namespace

// Splits at line breaks and rebuilds the text piece by piece: "a \n\n b" gives "a b", and empty
// text gives an empty result.
QString OneParagraph(const QString& text) {
    QString paragraph;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        // Skipping blank lines also keeps line.front() below valid.
        if (line.isEmpty())
            continue;
        // Japanese and Chinese put no space between words.
        const auto spaced = [](QChar c) { return c.unicode() < 0x2E80; };
        // One side below U+2E80 is enough for a space, so a Latin word next to a Chinese one is
        // still set apart. The first line gets none.
        if (!paragraph.isEmpty() && (spaced(paragraph.back()) || spaced(line.front())))
            paragraph += QLatin1Char(' ');
        paragraph += line;
    }
    return paragraph;
}

TAboutBox::TAboutBox(QWidget* parent, TControlsCreation creation)
    : ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Velmora") + QString(37, QLatin1Char(' ')) +
                   QStringLiteral("v1.1"));
    setFixedSize(404, 208);
    platform::ApplyDialogLook(*this);
    if (creation == TControlsCreation::AtCreation)
        EnsureBuilt();
}

void TAboutBox::BuildControls() {
    Image1 = new QLabel(this);
    const QPixmap picture(QStringLiteral(":/velmora/AboutBoxImage1.jpg"));
    Image1->setPixmap(picture);
    // A picture that fails to load has no size, so 140 by 193 holds its place, ending at x 148,
    // left of the text column at 160.
    Image1->setGeometry(8, 8, picture.isNull() ? 140 : picture.width(),
                        picture.isNull() ? 193 : picture.height());

    Label1 = new QLabel(QStringLiteral("Velmora"), this);
    QFont title = platform::VerdanaFont(32);
    title.setUnderline(true);
    Label1->setFont(title);
    makeRed(Label1);
    Label1->move(160, 8);
    Label1->adjustSize();

    Label2 = new QLabel(QStringLiteral("(v 1.1)"), this);
    QFont version = platform::VerdanaFont(16);
    version.setBold(true);
    Label2->setFont(version);
    makeRed(Label2);
    Label2->move(332, 21);
    Label2->adjustSize();

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(160, 56, 233, 97);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
    // A flat field: the text starts where the labels below it do.
    Memo1->document()->setDocumentMargin(1);
    // The seven lines were written to fill the field in the original's narrow font.
    QFont memoFont = platform::DialogFont(11);
    memoFont.setStretch(QFont::Condensed);
    Memo1->setFont(memoFont);
    QPalette memo = Memo1->palette();
    // Base is the field's background; the button face colour makes it blend into the dialog.
    memo.setColor(QPalette::Base, QColor::fromRgb(ColorToRGB(clBtnFace)));
    Memo1->setPalette(memo);
    Memo1->setPlainText(tr(description));

    // A screen reader reads the description as one text, not as seven broken lines.
    Memo1->setAccessibleName(Label1->text() + QLatin1Char(' ') + Label2->text());
    // Read back from the field, so this must follow setPlainText; it then holds the translated
    // text.
    Memo1->setAccessibleDescription(OneParagraph(Memo1->toPlainText()));
    setAccessibleDescription(Memo1->accessibleDescription());

    Label3 = platform::AddLabel(this, tr("Автор: группа Velmora"), 160, 157);
    Label4 = platform::AddLabel(this, tr("Почта: не указана"), 160, 173);
    Label5 = platform::AddLabel(this, tr("Сайт: не указан"), 160, 189);

    SpeedButton1 = new QPushButton(tr("Все ясно!"), this);
    QFont button = platform::VerdanaFont(16);
    button.setUnderline(true);
    SpeedButton1->setFont(button);
    SpeedButton1->setGeometry(296, 160, 97, 38);
    // Clicking or tabbing leaves the focus where it is, in Memo1.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    // A push button in a QDialog is otherwise auto-default, and Enter could press it.
    SpeedButton1->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this,
            platform::Guard([this] { SpeedButton1Click(); }));

    Memo1->setFocus(Qt::OtherFocusReason);
}

TAboutBox::~TAboutBox() {
    // Destroying another instance leaves the global pointer alone.
    if (AboutBox == this)
        AboutBox = nullptr;
}

QWidget* TAboutBox::FocusOnOpening() {
    return Memo1;
}

void TAboutBox::SpeedButton1Click() {
    // The step is empty because this dialog has nothing to keep or undo on leaving.
    LeaveBy([] {});
}
