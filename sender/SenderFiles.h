// The sender's own files besides its settings: jobs the plot program hands over in folders of
// their own, and the log of failed transfers.
#pragma once

#include <string>

namespace lintel {

// True when file is a job the plot program handed over in a folder of its own under
// <root>/temp (job-XXXXXX/temp.plt); such a job belongs to the sender.
bool IsHandedOverJob(const std::string& file);
// Removes a handed-over job and its folder; anything else is left alone.
void RemoveHandedOverJob(const std::string& file);

// <root>/logs/lintel.log.
std::string SenderLogPath();
// Appends one line with the date and time in front (the folder is made when missing, a link in
// place of the log is not followed); false when it could not be written.
bool AppendSenderLog(const std::string& text);

}  // namespace lintel
