#pragma once
// The karv file's line format: the state to lines and lines back to the state.
