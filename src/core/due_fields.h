// The screen fields whose value changed since they were last drawn. The owner of a value
// changes it and marks its field here; the page that shows the field draws it once, before
// the pass reaches its next check point, and clears the mark.
#pragma once

namespace rhythmate {

// The Main page's marked fields, drawn in the order they are listed.
struct MainPageDue {
  bool miniPendulum = false;     // the colour of the small pendulum's beat
  bool accentField = false;      // the accent switch, On or Off
  bool digitMode = false;        // what a digit key does to the amount: =, + or -
  bool correctionLabel = false;  // "Cor" while the tempo correction is on
};

struct DueFields {
  MainPageDue mainPage;
};

}  // namespace rhythmate
