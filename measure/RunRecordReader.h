#pragma once
// Reading a run record back: what an opened run needs of it to draw its marks and outages
// and to tell the clock time of a mark. Plain C++.

#include <string>

#include "RunRecord.h"

// The text of the record file at path (a record's own path, see RunRecordPath). False, with
// the file and the system's reason in *error, when it could not be read.
bool ReadRunRecordText(const std::string& path, std::string* text, std::string* error);

// Reads the record of dataFile into *record: the start, port, device, interval, outages,
// events (put in time order), end and end reason. A key that is missing or of the wrong kind
// keeps the default of RunRecord; an event without a usable time is left out. False, with
// why in *error, when there is no record, it cannot be read or it is not a JSON object.
bool ReadRunRecord(const std::string& dataFile, RunRecord* record, std::string* error);
