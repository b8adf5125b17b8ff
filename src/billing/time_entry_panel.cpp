#include "billing/time_entry_panel.h"

#include "core/actions/posting.h"
#include "core/values/global.h"
#include "platform/sound.h"
#include "widgets/guarded.h"
#include "widgets/key_filter_box.h"
#include "widgets/message_box.h"
#include "widgets/release_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QWindow>

namespace {

// The time boxes take digits and backspace, and keys that type nothing keep
// their editing role; any other character is refused.
bool PassesTimeBox(const QString& typed)
{
    return typed.isEmpty() || typed == QStringLiteral("\b")
        || (typed.size() == 1 && typed.at(0) >= u'0' && typed.at(0) <= u'9');
}

bool IsEnterKey(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// The main window's key preview for the arrow keys: Up released anywhere in
// the window chooses a client, Down a staff member or department, whatever
// Shift, Ctrl or Alt is held. It watches the window itself, which sees every
// key event once, before the focused control does.
class ArrowKeyPreview : public QObject {
public:
    explicit ArrowKeyPreview(TimeEntryPanel* panel) : QObject(panel), panel_(panel) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyRelease || !watched->isWindowType())
            return false;
        if (watched != panel_->window()->windowHandle())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat())
            return false;
        if (key->key() == Qt::Key_Up)
            panel_->ChooseClient();
        else if (key->key() == Qt::Key_Down)
            panel_->ChooseStaff();
        return false;
    }

private:
    TimeEntryPanel* panel_;
};

} // namespace

TimeEntryPanel::TimeEntryPanel(QWidget* parent)
    : Panel(parent, "Picture1", TwipsRect(36, 3060, 5160, 1848),
            QStringLiteral("Bill Client"))
{
    // Created in tab order: the hours box is the first stop of the window.
    InHrs = MakeTextBox(this, "InHrs", TwipsRect(72, 756, 552, 300), 4);
    InMins = MakeTextBox(this, "InMins", TwipsRect(1332, 756, 552, 300), 2);
    InHrs->setAccessibleName(QStringLiteral("Hours worked"));
    InMins->setAccessibleName(QStringLiteral("Minutes worked"));
    Label6[0] = MakeCaption(this, "Label6_0", QStringLiteral("Bill Client"),
                            TwipsRect(72, 72, 1416, 264), true);
    InClient = MakeValueLabel(this, "InClient", TwipsRect(72, 360, 3972, 300));
    InClient->setAccessibleName(QStringLiteral("Client to bill"));
    InClientSelect = MakeButton(this, "InClientSelect", QStringLiteral("Select"),
                                TwipsRect(4104, 360, 984, 300), QStringLiteral("client to bill"));
    Label6[1] = MakeCaption(this, "Label6_1", QStringLiteral("Hours"),
                            TwipsRect(684, 864, 768, 264), true);
    Label6[2] = MakeCaption(this, "Label6_2", QStringLiteral("Minutes"),
                            TwipsRect(1944, 864, 768, 264), true);
    InSave = MakeButton(this, "InSave", QStringLiteral("Save"), TwipsRect(4104, 684, 984, 696), QStringLiteral("charge"));
    Label6[3] = MakeCaption(this, "Label6_3", QStringLiteral("For work by"),
                            TwipsRect(72, 1152, 1740, 264), true);
    InStaff = MakeValueLabel(this, "InStaff", TwipsRect(72, 1404, 3972, 300));
    InStaff->setAccessibleName(QStringLiteral("Staff member or department"));
    inStaffSelect = MakeButton(this, "inStaffSelect", QStringLiteral("Select"),
                               TwipsRect(4104, 1404, 984, 300), QStringLiteral("staff member or department for the work"));

    for (QLineEdit* box : {InHrs, InMins}) {
        box->installEventFilter(this);
        // Typed keys meet the key filter; pasted or dropped text meets this,
        // so nothing but digits ever stands in a time box.
        box->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]*")), box));
    }
    connect(InSave, &ReleaseButton::Released, this, &TimeEntryPanel::Post);
    connect(InClientSelect, &ReleaseButton::Released, this, &TimeEntryPanel::ChooseClient);
    connect(inStaffSelect, &ReleaseButton::Released, this, &TimeEntryPanel::ChooseStaff);
    qApp->installEventFilter(new ArrowKeyPreview(this));
}

void TimeEntryPanel::ChooseClient()
{
    emit ChooseClientRequested();
    InHrs->setFocus();
}

void TimeEntryPanel::ChooseStaff()
{
    emit ChooseStaffRequested();
    InHrs->setFocus();
}

bool TimeEntryPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != InHrs && watched != InMins)
        return Panel::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return TimeBox_KeyPress(*static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyRelease && watched == InHrs)
        return IsEnterKey(*static_cast<QKeyEvent*>(event));
    return false;
}

bool TimeEntryPanel::TimeBox_KeyPress(const QKeyEvent& key)
{
    const QString typed = TypedCharacters(key);
    if (PassesTimeBox(typed))
        return false;
    if (typed == QStringLiteral("\r")) {
        Post();
        return true;
    }
    PlayAsterisk();
    return true;
}

void TimeEntryPanel::Post()
{
    InHrs->setFocus();
    if (InClient->text().isEmpty()) {
        ShowMessage(Refusal(RefusalKind::NoClientChosen).sentence());
        ChooseClient();
        return;
    }
    if (InStaff->text().isEmpty()) {
        ShowMessage(Refusal(RefusalKind::NoStaffChosen).sentence());
        ChooseStaff();
        return;
    }
    const std::optional<std::int64_t> minutes = EntryMinutes(InHrs->text(), InMins->text());
    if (!minutes) {
        PlayAsterisk();
        return;
    }
    if (*minutes == 0)
        return;
    if (PostTime(*minutes))
        PlayPing();
}

bool TimeEntryPanel::PostTime(std::int64_t minutes)
{
    PostingRequest request;
    request.folders = Global::Folders();
    request.client = Global::CurrentClient;
    request.staff = Global::CurrentStaff;
    request.rate = Global::CurrentRate;
    request.minutes = minutes;
    request.clientBill = Global::CurrentClientBill;
    request.totalOutstanding = Global::TotalOutstanding;

    // The account file and Tot.dat change together or not at all; the totals
    // and labels follow only once both stand.
    bool posted = false;
    Guarded([&] {
        const Posting posting = PostCharge(request, QDateTime::currentDateTime());
        if (posting.refusal) {
            ShowMessage(posting.refusal.sentence());
            return;
        }
        Global::CurrentClientBill = posting.newBill;
        Global::TotalOutstanding = posting.newTotal;
        emit Posted();
        InHrs->clear();
        InMins->clear();
        posted = true;
    });
    return posted;
}
