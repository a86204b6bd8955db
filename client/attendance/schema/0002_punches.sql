-- Raw punches. Posting never deletes them: it marks the ones it placed in a
-- slot (Posted = 1), so that a range can be posted again after a roster is
-- corrected and a punch outside every window stays in sight. DataSource:
-- '0' card or terminal, '1' typed by hand.
CREATE TABLE TAtdOriginalData (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  EmployeeCode VARCHAR(50) NOT NULL,
  WorkClassCode VARCHAR(10),
  OriginalTime {{DATETIME}} NOT NULL,
  AtdTime {{DATETIME}} NOT NULL,
  DataSource VARCHAR(1) NOT NULL DEFAULT '0',
  AtdType VARCHAR(1) NOT NULL DEFAULT '0',
  Posted SMALLINT NOT NULL DEFAULT 0,
  DeviceCode VARCHAR(10),
  CONSTRAINT CK_TAtdOriginalData_Source CHECK (DataSource IN ('0', '1')),
  CONSTRAINT CK_TAtdOriginalData_Type CHECK (AtdType IN ('0', '1', '2', '3', '4'))
);
CREATE INDEX IX_TAtdOriginalData_Time ON TAtdOriginalData (AtdTime);
CREATE INDEX IX_TAtdOriginalData_Employee ON TAtdOriginalData (EmployeeCode, AtdTime);
-- One row per employee and attendance date: the eight punch slots and what
-- the computation derives from them.
CREATE TABLE TAtdData (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  EmployeeCode VARCHAR(50) NOT NULL,
  WorkClassCode VARCHAR(10),
  AtdDate {{DATETIME}} NOT NULL,
  AtdTime1In {{DATETIME}},
  AtdTime1InType VARCHAR(1),
  AtdTime1Out {{DATETIME}},
  AtdTime1OutType VARCHAR(1),
  AtdTime2In {{DATETIME}},
  AtdTime2InType VARCHAR(1),
  AtdTime2Out {{DATETIME}},
  AtdTime2OutType VARCHAR(1),
  AtdTime3In {{DATETIME}},
  AtdTime3InType VARCHAR(1),
  AtdTime3Out {{DATETIME}},
  AtdTime3OutType VARCHAR(1),
  AtdTime4In {{DATETIME}},
  AtdTime4InType VARCHAR(1),
  AtdTime4Out {{DATETIME}},
  AtdTime4OutType VARCHAR(1),
  BeLateTime INTEGER NOT NULL DEFAULT 0,
  BeLateCount INTEGER NOT NULL DEFAULT 0,
  LeaveEarlyTime INTEGER NOT NULL DEFAULT 0,
  LeaveEarlyCount INTEGER NOT NULL DEFAULT 0,
  PrivateLeaveTime NUMERIC(18,2) NOT NULL DEFAULT 0,
  PublicLeaveTime NUMERIC(18,2) NOT NULL DEFAULT 0,
  AbsentTime NUMERIC(18,2) NOT NULL DEFAULT 0,
  AbsentCount INTEGER NOT NULL DEFAULT 0,
  TotalWorkTime NUMERIC(18,2) NOT NULL DEFAULT 0,
  NormalWorkTime NUMERIC(18,2) NOT NULL DEFAULT 0,
  TotalOverTime NUMERIC(18,2) NOT NULL DEFAULT 0,
  NormalOverTime NUMERIC(18,2) NOT NULL DEFAULT 0,
  SaturdayOverTime NUMERIC(18,2) NOT NULL DEFAULT 0,
  SunDayOverTime NUMERIC(18,2) NOT NULL DEFAULT 0,
  LegalHolidayOverTime NUMERIC(18,2) NOT NULL DEFAULT 0,
  PublicHolidayOverTime NUMERIC(18,2) NOT NULL DEFAULT 0,
  AttendDays NUMERIC(18,1) NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IX_TAtdData_Day ON TAtdData (EmployeeCode, AtdDate);
CREATE INDEX IX_TAtdData_Date ON TAtdData (AtdDate);
-- Punch terminals of the site; LastRecord is the terminal's last record
-- stored here, so that collecting again skips what is already in.
CREATE TABLE TAtdDevice (
  DeviceCode VARCHAR(10) NOT NULL PRIMARY KEY,
  DeviceName VARCHAR(20),
  DevicePort VARCHAR(4),
  DeviceBaud INTEGER,
  DeviceAddress INTEGER,
  DeviceLevel INTEGER,
  Used SMALLINT NOT NULL DEFAULT 0,
  CONSTRAINT CK_TAtdDevice_Baud CHECK (DeviceBaud IS NULL OR DeviceBaud IN (9600, 14400, 19200, 38400, 57600))
);
