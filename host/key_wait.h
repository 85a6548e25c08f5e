#pragma once
// Polls the keyboard until a key comes, and consumes it. Returns at once
// when no key can ever come (redirected input used up, or no key source).
void waitForAnyKey();
