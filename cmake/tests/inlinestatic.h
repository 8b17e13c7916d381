#pragma once
// A function-local static of an inline function in a header, as a header-only cache would keep
// one: every shared object that uses it, built with hidden visibility, holds a copy of its own.
inline int &inlineState()
{
    static int state = 0;
    return state;
}
