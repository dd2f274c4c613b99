#pragma once

// Holds a set of tabs in one update for a scope, also when the scope is left by an exception: the
// tabs are placed once at its end instead of after each change. Anything with BeginUpdate and
// EndUpdate will do (the tab control, or the tabs a stored layout is opened into).

template <class Tabs>
class TTabUpdate {
public:
    explicit TTabUpdate(Tabs& tabs) : tabs_(tabs) { tabs_.BeginUpdate(); }
    ~TTabUpdate() { tabs_.EndUpdate(); }
    TTabUpdate(const TTabUpdate&) = delete;
    TTabUpdate& operator=(const TTabUpdate&) = delete;

private:
    Tabs& tabs_;
};
