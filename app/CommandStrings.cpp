/*
 * Gives each command id two texts for the interface: a sentence saying what the command does and a
 * short name. The four recent-file entries share one text, chosen by range before the switch, and
 * any id without its own case gets a default-constructed CommandStrings.
 */
#include "CommandStrings.h"

#include "CommandIds.h"

CommandStrings CommandStringsFor(int commandId) {
    // The inclusive range ID_FILE_MRU_FILE1..ID_FILE_MRU_FILE4 covers all four recent-file
    // entries; they share one sentence, and their short name is an empty QString.
    if (commandId >= ID_FILE_MRU_FILE1 && commandId <= ID_FILE_MRU_FILE4) {
        return {QStringLiteral("Open this recorded run"), QString()};
    }
    // Only ids with their own case get texts; each pair is built from literals, so nothing here
    // depends on a translation or a file.
    switch (commandId) {
        case ID_FILE_OPEN:
            return {QStringLiteral("Open a recorded run (a data file)"), QStringLiteral("Open")};
        case ID_FILE_SAVE:
            return {QStringLiteral("Save the run shown under its name"), QStringLiteral("Save")};
        case ID_FILE_SAVE_AS:
            return {QStringLiteral("Save a copy of the run's data file under a new name"),
                    QStringLiteral("Save As")};
        case ID_FILE_EXPORT_IMAGE:
            return {QStringLiteral("Write the charts as they are shown into a PNG image"),
                    QStringLiteral("Export Chart Image")};
        case ID_MEASUREMENT_MARK_EVENT:
            return {QStringLiteral("Mark what happened now in the running run, with a note"),
                    QStringLiteral("Mark Event")};
        case ID_MEASUREMENT_EVENTS:
            return {QStringLiteral("List, add, edit or delete the event marks of the run shown"),
                    QStringLiteral("Events")};
        case ID_VIEW_LOG_IMPEDANCE:
            return {QStringLiteral("Show the impedance on a logarithmic axis"),
                    QStringLiteral("Logarithmic Impedance Axis")};
        case ID_MEASUREMENT_MQTT:
            return {QStringLiteral("Publish every reading to a lab's MQTT broker"),
                    QStringLiteral("MQTT Broker")};
        case ID_VIEW_CLOCK_TIME:
            return {QStringLiteral("Label the time axis with the local time of day"),
                    QStringLiteral("Clock Time Axis")};
        case ID_VIEW_SERVE:
            return {QStringLiteral("Serve a read-only web page of the run to other machines"),
                    QStringLiteral("Serve on the Network")};
        case ID_APP_EXIT:
            return {QStringLiteral("Quit the application; prompts to save documents"),
                    QStringLiteral("Exit")};
        case ID_VIEW_TOOLBAR:
            return {QStringLiteral("Show or hide the toolbar"), QStringLiteral("Toggle ToolBar")};
        case ID_VIEW_STATUS_BAR:
            return {QStringLiteral("Show or hide the status bar"),
                    QStringLiteral("Toggle StatusBar")};
        case ID_APP_ABOUT:
            return {QStringLiteral("Display program information, version number and copyright"),
                    QStringLiteral("About")};
        // Any other id, such as ID_FILE_NEW or ID_EDIT_COPY, gets a default-constructed pair.
        default: return {};
    }
}
