#pragma once

class FigureBook;
class GrabContext;
class SampleFolder;

// Builds every window the manual shows with the program's own classes, over the sample
// folder, brings each into the state the text describes and grabs it into `book`, with
// the numbered markers the text refers to.
void GrabWindows(GrabContext& context, const SampleFolder& sample, FigureBook& book);
