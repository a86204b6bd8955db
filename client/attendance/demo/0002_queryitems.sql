-- The fields the filter wizard offers in the leave and overtime-plan lists.
INSERT INTO TQueryItem (ItemCode, GroupName, FieldName, FieldDescName, FieldType, ReferTable, ReferFieldName, ReferFieldDescName, ReferFilterStr) VALUES
  ('TAtdLeave01', 'TAtdLeave', 'EmployeeCode', '员工', '5', 'TEmployee', 'EmployeeCode', 'EmployeeName', ''),
  ('TAtdLeave02', 'TAtdLeave', 'Title', '请假主题', '1', '', '', '', ''),
  ('TAtdLeave03', 'TAtdLeave', 'BeginTime', '开始时间', '3', '', '', '', ''),
  ('TAtdLeave04', 'TAtdLeave', 'EndTime', '结束时间', '3', '', '', '', ''),
  ('TAtdLeave05', 'TAtdLeave', 'LeaveType', '请假类型', '1', '', '', '', ''),
  ('TAtdOverTimePlan01', 'TAtdOverTimePlan', 'BillCode', '编号', '1', '', '', '', ''),
  ('TAtdOverTimePlan02', 'TAtdOverTimePlan', 'Title', '加班主题', '1', '', '', '', ''),
  ('TAtdOverTimePlan03', 'TAtdOverTimePlan', 'BeginTime', '开始时间', '3', '', '', '', ''),
  ('TAtdOverTimePlan04', 'TAtdOverTimePlan', 'EndTime', '结束时间', '3', '', '', '', '');
