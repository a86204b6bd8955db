-- The demo factory's payroll: what is typed, what is summed from the month's
-- attendance and piece work, what is copied from the base salary, and the
-- formulas from day rate to net pay, income tax in bands.
INSERT INTO TPrPayrollType (PayrollTypeCode, PayrollTypeName) VALUES
  ('1', '计时'), ('2', '计件'), ('3', '计时加计件'), ('4', '月薪');
INSERT INTO TPrDataSource (ItemCode, ItemName, TableName, FieldName) VALUES
  ('DS01', '出勤天数', 'TPrAtdDataSum', 'AttendDays'),
  ('DS02', '平时加班工时', 'TPrAtdDataSum', 'NormalOverTime'),
  ('DS03', '周末加班工时', 'TPrAtdDataSum', 'SaturdayOverTime'),
  ('DS04', '节假日加班工时', 'TPrAtdDataSum', 'LegalHolidayOverTime'),
  ('DS05', '计件金额', 'TPrMfrDataSum', 'TotalAmount'),
  ('DS06', '事假工时', 'TPrAtdDataSum', 'PrivateLeaveTime'),
  ('DS07', '迟到次数', 'TPrAtdDataSum', 'BeLateCount'),
  ('DS08', '旷工工时', 'TPrAtdDataSum', 'AbsentTime');
UPDATE TPrItem SET ItemName = '基本工资', ItemType = '3', CountGrade = 0, DataSourceCode = '', Expression = '', ItemOrder = 1, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F01';
UPDATE TPrItem SET ItemName = '出勤天数', ItemType = '1', CountGrade = 0, DataSourceCode = 'DS01', Expression = '', ItemOrder = 2, Used = 1, DecimalNum = 1, DefaultValue = 0 WHERE ItemCode = 'F02';
UPDATE TPrItem SET ItemName = '平时加班工时', ItemType = '1', CountGrade = 0, DataSourceCode = 'DS02', Expression = '', ItemOrder = 3, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F03';
UPDATE TPrItem SET ItemName = '周末加班工时', ItemType = '1', CountGrade = 0, DataSourceCode = 'DS03', Expression = '', ItemOrder = 4, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F04';
UPDATE TPrItem SET ItemName = '节假日加班工时', ItemType = '1', CountGrade = 0, DataSourceCode = 'DS04', Expression = '', ItemOrder = 5, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F05';
UPDATE TPrItem SET ItemName = '计件金额', ItemType = '1', CountGrade = 0, DataSourceCode = 'DS05', Expression = '', ItemOrder = 6, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F06';
UPDATE TPrItem SET ItemName = '事假工时', ItemType = '1', CountGrade = 0, DataSourceCode = 'DS06', Expression = '', ItemOrder = 7, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F07';
UPDATE TPrItem SET ItemName = '迟到次数', ItemType = '1', CountGrade = 0, DataSourceCode = 'DS07', Expression = '', ItemOrder = 8, Used = 1, DecimalNum = 0, DefaultValue = 0 WHERE ItemCode = 'F08';
UPDATE TPrItem SET ItemName = '旷工工时', ItemType = '1', CountGrade = 0, DataSourceCode = 'DS08', Expression = '', ItemOrder = 9, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F09';
UPDATE TPrItem SET ItemName = '岗位津贴', ItemType = '0', CountGrade = 0, DataSourceCode = '', Expression = '', ItemOrder = 10, Used = 1, DecimalNum = 2, DefaultValue = 100 WHERE ItemCode = 'F10';
UPDATE TPrItem SET ItemName = '全勤奖', ItemType = '2', CountGrade = 1, DataSourceCode = '', Expression = 'IIF(F02 >= 26, IIF(F07 + F08 + F09 = 0, 100, 0), 0)', ItemOrder = 11, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F11';
UPDATE TPrItem SET ItemName = '日工资', ItemType = '2', CountGrade = 1, DataSourceCode = '', Expression = 'ROUND(F01 / 26, 2)', ItemOrder = 12, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F12';
UPDATE TPrItem SET ItemName = '小时工资', ItemType = '2', CountGrade = 2, DataSourceCode = '', Expression = 'ROUND(F12 / 8, 2)', ItemOrder = 13, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F13';
UPDATE TPrItem SET ItemName = '计时工资', ItemType = '2', CountGrade = 2, DataSourceCode = '', Expression = 'ROUND(F12 * F02, 2)', ItemOrder = 14, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F14';
UPDATE TPrItem SET ItemName = '计件工资', ItemType = '2', CountGrade = 1, DataSourceCode = '', Expression = 'ROUND(F06, 2)', ItemOrder = 15, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F15';
UPDATE TPrItem SET ItemName = '平时加班费', ItemType = '2', CountGrade = 3, DataSourceCode = '', Expression = 'ROUND(F03 * F13 * 1.5, 2)', ItemOrder = 16, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F16';
UPDATE TPrItem SET ItemName = '周末加班费', ItemType = '2', CountGrade = 3, DataSourceCode = '', Expression = 'ROUND(F04 * F13 * 2, 2)', ItemOrder = 17, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F17';
UPDATE TPrItem SET ItemName = '节假日加班费', ItemType = '2', CountGrade = 3, DataSourceCode = '', Expression = 'ROUND(F05 * F13 * 3, 2)', ItemOrder = 18, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F18';
UPDATE TPrItem SET ItemName = '加班费合计', ItemType = '2', CountGrade = 4, DataSourceCode = '', Expression = 'F16 + F17 + F18', ItemOrder = 19, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F19';
UPDATE TPrItem SET ItemName = '住房补贴', ItemType = '0', CountGrade = 0, DataSourceCode = '', Expression = '', ItemOrder = 20, Used = 1, DecimalNum = 2, DefaultValue = 150 WHERE ItemCode = 'F20';
UPDATE TPrItem SET ItemName = '伙食补贴', ItemType = '2', CountGrade = 1, DataSourceCode = '', Expression = 'ROUND(F02 * 8, 2)', ItemOrder = 21, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F21';
UPDATE TPrItem SET ItemName = '暂住证补贴', ItemType = '2', CountGrade = 1, DataSourceCode = '', Expression = 'IIF(E.HasTempPutupCard = 1, 30, 0)', ItemOrder = 22, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F22';
UPDATE TPrItem SET ItemName = '工龄津贴', ItemType = '0', CountGrade = 0, DataSourceCode = '', Expression = '', ItemOrder = 23, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F23';
UPDATE TPrItem SET ItemName = '其它补贴', ItemType = '0', CountGrade = 0, DataSourceCode = '', Expression = '', ItemOrder = 24, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F24';
UPDATE TPrItem SET ItemName = '补贴合计', ItemType = '2', CountGrade = 4, DataSourceCode = '', Expression = 'F10 + F20 + F21 + F22 + F23 + F24', ItemOrder = 25, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F25';
UPDATE TPrItem SET ItemName = '应发工资', ItemType = '2', CountGrade = 5, DataSourceCode = '', Expression = 'MAX(F14, F15) + F19 + F25 + F11', ItemOrder = 26, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F26';
UPDATE TPrItem SET ItemName = '事假扣款', ItemType = '2', CountGrade = 3, DataSourceCode = '', Expression = 'ROUND(F07 * F13, 2)', ItemOrder = 27, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F27';
UPDATE TPrItem SET ItemName = '迟到扣款', ItemType = '2', CountGrade = 1, DataSourceCode = '', Expression = 'F08 * 20', ItemOrder = 28, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F28';
UPDATE TPrItem SET ItemName = '旷工扣款', ItemType = '2', CountGrade = 3, DataSourceCode = '', Expression = 'ROUND(F09 * F13 * 2, 2)', ItemOrder = 29, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F29';
UPDATE TPrItem SET ItemName = '社保个人部分', ItemType = '0', CountGrade = 0, DataSourceCode = '', Expression = '', ItemOrder = 30, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F30';
UPDATE TPrItem SET ItemName = '公积金个人部分', ItemType = '0', CountGrade = 0, DataSourceCode = '', Expression = '', ItemOrder = 31, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F31';
UPDATE TPrItem SET ItemName = '宿舍费', ItemType = '0', CountGrade = 0, DataSourceCode = '', Expression = '', ItemOrder = 32, Used = 1, DecimalNum = 2, DefaultValue = 80 WHERE ItemCode = 'F32';
UPDATE TPrItem SET ItemName = '水电费', ItemType = '0', CountGrade = 0, DataSourceCode = '', Expression = '', ItemOrder = 33, Used = 1, DecimalNum = 2, DefaultValue = 30 WHERE ItemCode = 'F33';
UPDATE TPrItem SET ItemName = '其它扣款', ItemType = '0', CountGrade = 0, DataSourceCode = '', Expression = '', ItemOrder = 34, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F34';
UPDATE TPrItem SET ItemName = '扣款合计', ItemType = '2', CountGrade = 4, DataSourceCode = '', Expression = 'F27 + F28 + F29 + F30 + F31 + F32 + F33 + F34', ItemOrder = 35, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F35';
UPDATE TPrItem SET ItemName = '应纳税所得额', ItemType = '2', CountGrade = 6, DataSourceCode = '', Expression = 'MAX(F26 - F30 - F31 - 5000, 0)', ItemOrder = 36, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F36';
UPDATE TPrItem SET ItemName = '个人所得税', ItemType = '2', CountGrade = 7, DataSourceCode = '', Expression = 'ROUND(IIF(F36 <= 3000, F36 * 0.03, IIF(F36 <= 12000, F36 * 0.1 - 210, IIF(F36 <= 25000, F36 * 0.2 - 1410, F36 * 0.25 - 2660))), 2)', ItemOrder = 37, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F37';
UPDATE TPrItem SET ItemName = '实发工资', ItemType = '2', CountGrade = 8, DataSourceCode = '', Expression = 'ROUND(F26 - F35 - F37, 2)', ItemOrder = 38, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F38';
UPDATE TPrItem SET ItemName = '借支', ItemType = '0', CountGrade = 0, DataSourceCode = '', Expression = '', ItemOrder = 39, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F39';
UPDATE TPrItem SET ItemName = '实发金额', ItemType = '2', CountGrade = 9, DataSourceCode = '', Expression = 'ROUND(F38 - F39, 1)', ItemOrder = 40, Used = 1, DecimalNum = 2, DefaultValue = 0 WHERE ItemCode = 'F40';
