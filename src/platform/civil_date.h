// Day numbers of the calendar: the clock counts midnights with them and the simulated host
// turns its virtual seconds back into a date.
#pragma once

namespace rhythmate {

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
long daysFromCivil(int year, int month, int day);
// The civil date of a day number of daysFromCivil.
void civilFromDays(long days, int& year, int& month, int& day);

}  // namespace rhythmate
