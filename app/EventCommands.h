#pragma once
// The event-mark commands of the window: Measurement → Mark Event... (Ctrl+M) marks the
// running run at the moment it is given and asks for a note; Measurement → Events... lists
// the marks of the run the charts show (the window's own, live or ended, or an opened one)
// to add, edit and delete. Every change is written to the run's record at once.

class CVarkelDoc;
class CVarkelView;
class QWidget;
class UiPrompts;

class EventCommands {
public:
    EventCommands(CVarkelView& view, CVarkelDoc& doc, UiPrompts& prompts, QWidget* owner)
        : m_view(view), m_doc(doc), m_prompts(prompts), m_pOwner(owner) {}

    // Stamps the mark first, then asks for its note: the mark keeps the moment of the command
    // and belongs to that run even if it ends while the note is typed. Cancel marks nothing.
    void MarkEvent();
    // The list of marks. A record whose run is still being recorded by another program
    // (end_reason "running") is refused with a message: that program would overwrite it.
    void EditEvents();

private:
    CVarkelView& m_view;
    CVarkelDoc& m_doc;
    UiPrompts& m_prompts;
    QWidget* m_pOwner;
};
