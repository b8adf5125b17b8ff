#pragma once
// An environment variable set or cleared for the life of one object, so that
// a test row changes what the program reads from the environment and leaves
// the next row as it found it.

#include <QByteArray>
#include <QtGlobal>

class EnvOverride {
public:
    // `value` null: the variable is cleared.
    EnvOverride(const char* name, const QByteArray* value) : name_(name)
    {
        had_ = qEnvironmentVariableIsSet(name);
        old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvOverride()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};
