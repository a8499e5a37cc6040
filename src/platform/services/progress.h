// Where long operations report how far they are. The status bar and the command line implement
// it; readers and writers take a pointer that may be null.
#pragma once

namespace mirabel {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // percent runs from 0 to 100.
    virtual void ReportProgress(int percent) = 0;
};

inline void ReportProgress(ProgressSink* sink, int percent) {
    if (sink) sink->ReportProgress(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

}  // namespace mirabel
