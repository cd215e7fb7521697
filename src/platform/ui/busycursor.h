#pragma once

// The database-wait cursor for the lifetime of the object: long work shows it, and every way
// out (a failure too) gives back the cursor that was there before. Nests. Does nothing in a
// program without a GUI application.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_set;
};
