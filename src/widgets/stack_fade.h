#pragma once

class QObject;
class QParallelAnimationGroup;
class QStackedWidget;

// Switches `stack` to `to_index` at once and fades the incoming page in
// (OutCubic, in_ms) while the hidden outgoing one fades out (OutQuad, out_ms).
// `running` holds the group while it runs: a new fade stops it first, and a
// stopped fade leaves its effects until a later switch replaces them. When a
// fade finishes, the outgoing effect goes at once and the incoming one 50 ms later.
void fade_stack_page(QStackedWidget* stack, int from_index, int to_index, int out_ms, int in_ms,
                     QObject* owner, QParallelAnimationGroup*& running);
