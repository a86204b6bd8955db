-- The modules of the menu tree: the first digit of a module's number is its
-- menu group.
INSERT INTO TSysModule (ModuleID, ModuleName, ModuleType, UnitName) VALUES
  (101, '操作员定义', '0', 'TSysUserForm'),
  (102, '修改密码', '0', 'TSysPwdForm'),
  (103, '模块定义', '0', 'TSysModuleForm'),
  (104, '菜单定义', '0', 'TSysMenuForm'),
  (105, '数据维护', '0', 'TSysDataMaintenance'),
  (106, '查询项目定义', '0', 'TSysQueryItemForm'),
  (107, '发送消息', '0', 'TSendWorkMessage'),
  (108, '消息管理', '0', 'TMessageManage'),
  (201, '款式资料', '0', 'TStyleListForm'),
  (202, '颜色', '0', 'TColorForm'),
  (203, '工序', '0', 'TProcessForm'),
  (301, '物料资料', '0', 'TMaterialListForm'),
  (302, '物料类别', '0', 'TMaterialClassForm'),
  (303, '采购订单', '0', 'TMtrPurchaseOrderForm'),
  (304, '采购收货', '0', 'TMtrPurchaseReceiveForm'),
  (305, '生产领料', '0', 'TMtrManufDrawForm'),
  (306, '库存汇总', '0', 'TStorageSumByMaterialUnitForm'),
  (401, '销售订单', '0', 'TSaleOrderForm'),
  (402, '出货单', '0', 'TShipmentForm'),
  (501, '生产单', '0', 'TMfrManufactureForm'),
  (502, '裁床', '0', 'TMfrCutBedForm'),
  (503, '计件登记', '0', 'TMfrPieceWorkRegByTicketForm'),
  (601, '员工资料', '0', 'TEmployeeListForm'),
  (602, '考勤数据', '0', 'TAtdDataEditForm'),
  (603, '请假单', '0', 'TAtdLeaveListForm'),
  (701, '工资项目', '0', 'TPrItemForm'),
  (702, '工资录入', '0', 'TPrPayrollForm'),
  (801, '应收款', '0', 'TFinReceivableForm'),
  (802, '应付款', '0', 'TFinPayableForm');

INSERT INTO TSysMenu (MenuCode, MenuCaption, ModuleID, ParentMenuCode, Stopped, MenuCaption1) VALUES
  ('1', '系统管理', NULL, NULL, 0, '[1] 系统管理'),
  ('2', '档案管理', NULL, NULL, 0, '[2] 档案管理'),
  ('3', '物料管理', NULL, NULL, 0, '[3] 物料管理'),
  ('4', '销售管理', NULL, NULL, 0, '[4] 销售管理'),
  ('5', '生产管理', NULL, NULL, 0, '[5] 生产管理'),
  ('6', '人事考勤', NULL, NULL, 0, '[6] 人事考勤'),
  ('7', '工资核算', NULL, NULL, 0, '[7] 工资核算'),
  ('8', '财务管理', NULL, NULL, 0, '[8] 财务管理'),
  ('101', '操作员定义', 101, '1', 0, '101 操作员定义'),
  ('102', '修改密码', 102, '1', 0, '102 修改密码'),
  ('103', '模块定义', 103, '1', 0, '103 模块定义'),
  ('104', '菜单定义', 104, '1', 0, '104 菜单定义'),
  ('105', '数据维护', 105, '1', 0, '105 数据维护'),
  ('106', '查询项目定义', 106, '1', 0, '106 查询项目定义'),
  ('107', '发送消息', 107, '1', 0, '107 发送消息'),
  ('108', '消息管理', 108, '1', 0, '108 消息管理'),
  ('109', '-', NULL, '1', 0, '-'),
  ('201', '款式资料', 201, '2', 0, '201 款式资料'),
  ('202', '颜色', 202, '2', 0, '202 颜色'),
  ('203', '工序', 203, '2', 0, '203 工序'),
  ('301', '物料资料', 301, '3', 0, '301 物料资料'),
  ('302', '物料类别', 302, '3', 0, '302 物料类别'),
  ('303', '采购订单', 303, '3', 0, '303 采购订单'),
  ('304', '采购收货', 304, '3', 0, '304 采购收货'),
  ('305', '生产领料', 305, '3', 0, '305 生产领料'),
  ('306', '库存汇总', 306, '3', 0, '306 库存汇总'),
  ('401', '销售订单', 401, '4', 0, '401 销售订单'),
  ('402', '出货单', 402, '4', 0, '402 出货单'),
  ('501', '生产单', 501, '5', 0, '501 生产单'),
  ('502', '裁床', 502, '5', 0, '502 裁床'),
  ('503', '计件登记', 503, '5', 0, '503 计件登记'),
  ('601', '员工资料', 601, '6', 0, '601 员工资料'),
  ('602', '考勤数据', 602, '6', 0, '602 考勤数据'),
  ('603', '请假单', 603, '6', 0, '603 请假单'),
  ('701', '工资项目', 701, '7', 0, '701 工资项目'),
  ('702', '工资录入', 702, '7', 0, '702 工资录入'),
  ('801', '应收款', 801, '8', 0, '801 应收款'),
  ('802', '应付款', 802, '8', 0, '802 应付款');

INSERT INTO TUserGroup (GroupName, GroupDescription) VALUES
  ('仓库', '仓管与物料'),
  ('生产', '生产计划、跟单与裁床'),
  ('财务', '会计与应收应付'),
  ('人事', '人事、考勤与工资');

-- Every group: messages, the navigator and its own password; then its own
-- work. Administration, restore and payroll formulas stay with the
-- administrators.
INSERT INTO TUserGroupPurview (GroupName, ModuleID, PurviewBrow, PurviewAddNew, PurviewDel, PurviewAlter, PurviewPrint, PurviewCheck)
SELECT g.GroupName, CAST(m.ModuleID AS VARCHAR(50)),
  CASE WHEN m.ModuleID IN (1, 2, 10, 102, 107, 108) THEN 1
       WHEN g.GroupName = '仓库' AND (m.ModuleID BETWEEN 200 AND 399) THEN 1
       WHEN g.GroupName = '生产' AND (m.ModuleID BETWEEN 200 AND 399 OR m.ModuleID BETWEEN 500 AND 599) THEN 1
       WHEN g.GroupName = '财务' AND (m.ModuleID BETWEEN 400 AND 499 OR m.ModuleID BETWEEN 800 AND 899 OR m.ModuleID = 306) THEN 1
       WHEN g.GroupName = '人事' AND (m.ModuleID BETWEEN 600 AND 699 OR m.ModuleID = 702) THEN 1
       ELSE 0 END,
  CASE WHEN m.ModuleID IN (107, 108) THEN 1
       WHEN g.GroupName = '仓库' AND m.ModuleID BETWEEN 301 AND 305 THEN 1
       WHEN g.GroupName = '生产' AND (m.ModuleID BETWEEN 200 AND 299 OR m.ModuleID BETWEEN 500 AND 599) THEN 1
       WHEN g.GroupName = '财务' AND m.ModuleID BETWEEN 800 AND 899 THEN 1
       WHEN g.GroupName = '人事' AND (m.ModuleID BETWEEN 600 AND 699 OR m.ModuleID = 702) THEN 1
       ELSE 0 END,
  CASE WHEN g.GroupName = '仓库' AND m.ModuleID BETWEEN 303 AND 305 THEN 1
       WHEN g.GroupName = '生产' AND m.ModuleID BETWEEN 500 AND 599 THEN 1
       WHEN g.GroupName = '人事' AND m.ModuleID BETWEEN 602 AND 603 THEN 1
       ELSE 0 END,
  CASE WHEN m.ModuleID = 108 THEN 1
       WHEN g.GroupName = '仓库' AND m.ModuleID BETWEEN 301 AND 305 THEN 1
       WHEN g.GroupName = '生产' AND (m.ModuleID BETWEEN 200 AND 299 OR m.ModuleID BETWEEN 500 AND 599) THEN 1
       WHEN g.GroupName = '财务' AND m.ModuleID BETWEEN 800 AND 899 THEN 1
       WHEN g.GroupName = '人事' AND (m.ModuleID BETWEEN 600 AND 699 OR m.ModuleID = 702) THEN 1
       ELSE 0 END,
  CASE WHEN g.GroupName = '仓库' AND m.ModuleID BETWEEN 301 AND 306 THEN 1
       WHEN g.GroupName = '生产' AND (m.ModuleID BETWEEN 200 AND 299 OR m.ModuleID BETWEEN 500 AND 599) THEN 1
       WHEN g.GroupName = '财务' AND (m.ModuleID BETWEEN 400 AND 499 OR m.ModuleID BETWEEN 800 AND 899 OR m.ModuleID = 306) THEN 1
       WHEN g.GroupName = '人事' AND (m.ModuleID BETWEEN 600 AND 699 OR m.ModuleID = 702) THEN 1
       ELSE 0 END,
  CASE WHEN g.GroupName = '仓库' AND m.ModuleID IN (303, 304) THEN 1
       WHEN g.GroupName = '生产' AND m.ModuleID = 501 THEN 1
       WHEN g.GroupName = '财务' AND m.ModuleID BETWEEN 800 AND 899 THEN 1
       ELSE 0 END
FROM TUserGroup g CROSS JOIN TSysModule m;

-- Follow-up and cutting work in production.
UPDATE TSysUser SET UserGroup = '生产@' WHERE UserCode IN ('zhangli', 'chenfang');

-- Each demo user starts with the rights of the group he is in.
INSERT INTO TSysUserPurview (UserCode, ModuleID, PurviewBrow, PurviewAddNew, PurviewDel, PurviewAlter, PurviewPrint, PurviewCheck)
SELECT u.UserCode, g.ModuleID, g.PurviewBrow, g.PurviewAddNew, g.PurviewDel, g.PurviewAlter, g.PurviewPrint, g.PurviewCheck
FROM TSysUser u JOIN TUserGroupPurview g ON u.UserGroup = g.GroupName || '@';
