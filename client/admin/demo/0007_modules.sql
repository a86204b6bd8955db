-- The rest of the factory's windows in the menu tree, each in its group's
-- menu; the groups get the rights on their own work and their users the
-- group's. Parameters stay with the administrators.
INSERT INTO TSysModule (ModuleID, ModuleName, ModuleType, UnitName) VALUES
  (110, '系统参数', '0', 'TSysParamForm'),
  (204, '客户资料', '0', 'TCustomerListForm'),
  (205, '供应商资料', '0', 'TSupplierListForm'),
  (206, '进度字典', '0', 'TScheduleItemForm'),
  (504, '款式模板', '0', 'TTemplateForm'),
  (505, '打印工票', '0', 'TMfrPrintTicketForm'),
  (506, '手工计件', '0', 'TMfrPieceWorkRegByManualForm'),
  (507, '计时登记', '0', 'TMfrTimeWorkRegForm'),
  (508, '员工产量汇总', '0', 'TWorkSumByEmployeeForm'),
  (509, '员工单据工序汇总', '0', 'TWorkSumByEmployeeBillProcessForm'),
  (510, '员工计件明细', '0', 'TPieceWorkDetailEmployeeForm'),
  (511, '生产进度监控', '0', 'TScheduleForm'),
  (604, '班次', '0', 'TAtdClassOrderForm'),
  (605, '班组排班', '0', 'TAtdWorkClassArrangeForm'),
  (606, '员工排班', '0', 'TAtdEmployeeArrangeForm'),
  (607, '加班计划', '0', 'TAtdOverTimePlanListForm'),
  (608, '节假日', '0', 'TAtdHolidayForm'),
  (609, '考勤采集', '0', 'TAtdReceiveOriginalDataForm'),
  (610, '打卡数据', '0', 'TAtdOriginalDataEditForm'),
  (611, '考勤登帐', '0', 'TAtdOriginalDataPostForm'),
  (612, '考勤录入', '0', 'TAtdDataInputForm'),
  (613, '考勤机', '0', 'TAtdDeviceForm'),
  (614, '离职员工', '0', 'TLeaveEmployeeListForm'),
  (703, '考勤汇总', '0', 'TPrAtdDataSumForm'),
  (704, '计件汇总', '0', 'TPrMfrDataSumForm'),
  (705, '数据来源', '0', 'TPrDataSourceForm'),
  (805, '应收明细账', '0', 'TReceivableDetailForm'),
  (806, '应付明细账', '0', 'TPayableDetailForm');

INSERT INTO TSysMenu (MenuCode, MenuCaption, ModuleID, ParentMenuCode, Stopped, MenuCaption1)
SELECT CAST(ModuleID AS VARCHAR(50)), ModuleName, ModuleID, CAST(ModuleID / 100 AS VARCHAR(50)), 0,
       CAST(ModuleID AS VARCHAR(50)) || ' ' || ModuleName
FROM TSysModule
WHERE ModuleID = 110 OR ModuleID BETWEEN 204 AND 206 OR ModuleID BETWEEN 504 AND 511
   OR ModuleID BETWEEN 604 AND 614 OR ModuleID BETWEEN 703 AND 705 OR ModuleID BETWEEN 805 AND 806;

INSERT INTO TUserGroupPurview (GroupName, ModuleID, PurviewBrow, PurviewAddNew, PurviewDel, PurviewAlter, PurviewPrint, PurviewCheck)
SELECT g.GroupName, CAST(m.ModuleID AS VARCHAR(50)),
  CASE WHEN own.ModuleID IS NOT NULL OR (m.ModuleID BETWEEN 204 AND 206 AND g.GroupName IN ('仓库', '生产', '财务'))
       THEN 1 ELSE 0 END,
  CASE WHEN own.ModuleID IS NOT NULL THEN 1 ELSE 0 END,
  CASE WHEN own.ModuleID IS NOT NULL THEN 1 ELSE 0 END,
  CASE WHEN own.ModuleID IS NOT NULL THEN 1 ELSE 0 END,
  CASE WHEN own.ModuleID IS NOT NULL THEN 1 ELSE 0 END,
  0
FROM TUserGroup g
CROSS JOIN TSysModule m
LEFT JOIN TSysModule own ON own.ModuleID = m.ModuleID AND (
       (g.GroupName = '生产' AND (m.ModuleID BETWEEN 504 AND 511 OR m.ModuleID = 206))
    OR (g.GroupName = '财务' AND (m.ModuleID BETWEEN 805 AND 806 OR m.ModuleID = 204))
    OR (g.GroupName = '仓库' AND m.ModuleID = 205)
    OR (g.GroupName = '人事' AND (m.ModuleID BETWEEN 604 AND 614 OR m.ModuleID BETWEEN 703 AND 704)))
WHERE m.ModuleID BETWEEN 204 AND 206 OR m.ModuleID BETWEEN 504 AND 511
   OR m.ModuleID BETWEEN 604 AND 614 OR m.ModuleID BETWEEN 703 AND 704 OR m.ModuleID BETWEEN 805 AND 806;

INSERT INTO TSysUserPurview (UserCode, ModuleID, PurviewBrow, PurviewAddNew, PurviewDel, PurviewAlter, PurviewPrint, PurviewCheck)
SELECT u.UserCode, g.ModuleID, g.PurviewBrow, g.PurviewAddNew, g.PurviewDel, g.PurviewAlter, g.PurviewPrint, g.PurviewCheck
FROM TSysUser u JOIN TUserGroupPurview g ON u.UserGroup = g.GroupName || '@'
WHERE g.ModuleID IN ('204', '205', '206', '504', '505', '506', '507', '508', '509', '510', '511', '604', '605', '606',
                     '607', '608', '609', '610', '611', '612', '613', '614', '703', '704', '805', '806');
